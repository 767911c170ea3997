// The window's OpenGL context (WGL): its device context with an OpenGL pixel
// format and a rendering context, current on the thread that made it for as
// long as the owner lives. On destruction the context stops being current
// and is deleted, and the device context is released; a context that could
// not be made leaves none of that behind.
#pragma once

#include <windows.h>

#include <utility>

#include "base/result.h"

namespace setup {

class GlContext {
 public:
  // Makes the context of the window and makes it current. Fails when WGL is
  // missing, the window takes no OpenGL pixel format, or no context can be
  // made current on it.
  static Expected<GlContext> create(HWND hwnd);

  GlContext(GlContext&& other) noexcept
      : hwnd_(std::exchange(other.hwnd_, nullptr)), dc_(std::exchange(other.dc_, nullptr)),
        gl_(std::exchange(other.gl_, nullptr)) {}
  GlContext& operator=(GlContext&& other) noexcept;
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;
  ~GlContext() { reset(); }

  void swap_buffers() const { SwapBuffers(dc_); }

 private:
  GlContext(HWND hwnd, HDC dc) : hwnd_(hwnd), dc_(dc) {}
  void reset();
  HWND hwnd_ = nullptr;
  HDC dc_ = nullptr;
  HGLRC gl_ = nullptr;
};

// What the current context offers the window's textures.
struct GlCapabilities {
  int max_texture_size = 0;    // GL_MAX_TEXTURE_SIZE
  bool npot_textures = false;  // textures of any size, not only powers of two
  bool clamp_to_edge = false;  // GL_CLAMP_TO_EDGE (OpenGL 1.2)
  bool texture_swizzle = false;  // a texture's channels read as others (OpenGL 3.3 or the extension)
};
GlCapabilities current_gl_capabilities();

}  // namespace setup
