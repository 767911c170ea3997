#include "ui/shell/gl_context.h"

#include <imgui.h>
#include <imgui_impl_opengl3_loader.h>

#include <string_view>

#include "sys/system_dlls.h"

namespace setup {

namespace {

// An OpenGL 1.1 name the loader's header leaves out.
constexpr GLenum MAX_TEXTURE_SIZE = 0x0D33;

// WGL lives in opengl32.dll, which is not a KnownDLL: taken from System32.
struct Wgl {
  using CreateContext = HGLRC(WINAPI*)(HDC);
  using DeleteContext = BOOL(WINAPI*)(HGLRC);
  using MakeCurrent = BOOL(WINAPI*)(HDC, HGLRC);
  CreateContext create = system_function<CreateContext>(L"opengl32.dll", "wglCreateContext");
  DeleteContext destroy = system_function<DeleteContext>(L"opengl32.dll", "wglDeleteContext");
  MakeCurrent make_current = system_function<MakeCurrent>(L"opengl32.dll", "wglMakeCurrent");
  bool ok() const { return create && destroy && make_current; }
};

const Wgl& wgl() {
  static const Wgl functions;
  return functions;
}

bool set_pixel_format(HDC dc) {
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cAlphaBits = 8;
  pfd.iLayerType = PFD_MAIN_PLANE;
  const int format = ChoosePixelFormat(dc, &pfd);
  return format != 0 && SetPixelFormat(dc, format, &pfd);
}

// The context's OpenGL version as major * 10 + minor (11 for 1.1), from
// GL_VERSION, which starts "<major>.<minor>".
int gl_version() {
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version || version[0] < '1' || version[0] > '9' || version[1] != '.' || version[2] < '0' || version[2] > '9') {
    return 11;  // the least any context offers
  }
  return (version[0] - '0') * 10 + (version[2] - '0');
}

bool has_extension(std::string_view name) {
  const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!extensions) return false;
  const std::string_view list(extensions);
  for (std::size_t at = list.find(name); at != std::string_view::npos; at = list.find(name, at + 1)) {
    const std::size_t end = at + name.size();
    if ((at == 0 || list[at - 1] == ' ') && (end == list.size() || list[end] == ' ')) return true;
  }
  return false;
}

}  // namespace

Expected<GlContext> GlContext::create(HWND hwnd) {
  const Status cannot = Status::failure("the OpenGL context cannot be created");
  if (!wgl().ok()) return cannot;
  GlContext context(hwnd, GetDC(hwnd));
  if (!context.dc_ || !set_pixel_format(context.dc_)) return cannot;
  context.gl_ = wgl().create(context.dc_);
  if (!context.gl_ || !wgl().make_current(context.dc_, context.gl_)) return cannot;
  return context;
}

GlContext& GlContext::operator=(GlContext&& other) noexcept {
  if (this != &other) {
    reset();
    hwnd_ = std::exchange(other.hwnd_, nullptr);
    dc_ = std::exchange(other.dc_, nullptr);
    gl_ = std::exchange(other.gl_, nullptr);
  }
  return *this;
}

void GlContext::reset() {
  if (gl_) {
    wgl().make_current(nullptr, nullptr);
    wgl().destroy(std::exchange(gl_, nullptr));
  }
  if (dc_) ReleaseDC(hwnd_, std::exchange(dc_, nullptr));
  hwnd_ = nullptr;
}

GlCapabilities current_gl_capabilities() {
  GLint max_texture = 0;
  glGetIntegerv(MAX_TEXTURE_SIZE, &max_texture);
  // Textures of any size from OpenGL 2.0 (or with the extension), edge
  // clamping from 1.2; Windows' generic OpenGL 1.1 has neither.
  const int version = gl_version();
  return {static_cast<int>(max_texture), version >= 20 || has_extension("GL_ARB_texture_non_power_of_two"),
          version >= 12,
          version >= 33 || has_extension("GL_ARB_texture_swizzle") || has_extension("GL_EXT_texture_swizzle")};
}

}  // namespace setup
