#include "ui/shell/shell.h"

#include <imgui.h>
#include <imgui_impl_opengl2.h>
#include <imgui_impl_opengl3.h>
#include <imgui_impl_opengl3_loader.h>
#include <imgui_impl_win32.h>
#include <imgui_internal.h>

#include <commctrl.h>
#include <windowsx.h>

#include <chrono>
#include <cmath>
#include <algorithm>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>

#include "base/utf.h"
#include "ui/access/focus.h"
#include "ui/shell/font_upload.h"
#include "ui/kit/fonts.h"
#include "ui/shell/frame_pacing.h"
#include "ui/shell/opengl2_functions.h"
#include "ui/shell/startup_marks.h"
#include "sys/system_dlls.h"
#include "ui/access/text_caret.h"
#include "ui/kit/theme.h"

extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace setup {

namespace {

constexpr const wchar_t* window_class = SETUP_WINDOW_CLASS;
// OpenGL 1.1 names the loader's header leaves out.
constexpr GLenum NO_ERROR_GL = 0, MAX_TEXTURE_SIZE = 0x0D33;
constexpr UINT WM_APP_REDRAW = WM_APP + 1;
constexpr UINT_PTR REDRAW_TIMER = 1;
constexpr int SETTLE_FRAMES = 2;
// Frames drawn on top of the planned ones while a frame says it could not
// draw everything yet; bounds a frame that keeps saying so.
constexpr int MAX_EXTRA_FRAMES = 4;
// OpenGL promises textures of at least 64 x 64; below 256 the window's
// texts no longer fit an atlas at all.
constexpr int MIN_TEXTURE_LIMIT = 256;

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

using SetWindowSubclassFn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR);
using DefSubclassProcFn = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);

DefSubclassProcFn def_subclass_proc() {
  static const auto fn = system_function<DefSubclassProcFn>(L"comctl32.dll", "DefSubclassProc");
  return fn;
}

// The toolkit's renderer backend in use: OpenGL 3 with shaders where the
// context offers 3.0 or later, else the fixed-function OpenGL 2 one, which
// runs on OpenGL 1.1 (Windows' generic software renderer, for one).
struct Renderer {
  const char* name;
  void (*new_frame)();
  void (*render)(ImDrawData*);
  bool (*create_device_objects)();  // the fonts' texture among them
  bool (*create_fonts_texture)();
  void (*destroy_fonts_texture)();
  void (*shutdown)();
};

constexpr Renderer opengl3_renderer{"opengl3",
                                    ImGui_ImplOpenGL3_NewFrame,
                                    ImGui_ImplOpenGL3_RenderDrawData,
                                    ImGui_ImplOpenGL3_CreateDeviceObjects,
                                    ImGui_ImplOpenGL3_CreateFontsTexture,
                                    ImGui_ImplOpenGL3_DestroyFontsTexture,
                                    ImGui_ImplOpenGL3_Shutdown};
constexpr Renderer opengl2_renderer{"opengl2",
                                    ImGui_ImplOpenGL2_NewFrame,
                                    ImGui_ImplOpenGL2_RenderDrawData,
                                    ImGui_ImplOpenGL2_CreateDeviceObjects,
                                    ImGui_ImplOpenGL2_CreateFontsTexture,
                                    ImGui_ImplOpenGL2_DestroyFontsTexture,
                                    ImGui_ImplOpenGL2_Shutdown};

// Whether the context compiles and links a program in the shading language
// the OpenGL 3 backend writes its shaders in. A context can report 3.0 and
// still lack it (a driver limited to GLSL 1.20); the backend would then draw
// nothing at all.
bool shading_language_works() {
  static const char* const vertex = "#version 130\nin vec2 p;\nvoid main() { gl_Position = vec4(p, 0.0, 1.0); }\n";
  static const char* const fragment = "#version 130\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";
  const auto compiled = [](GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    if (!shader) return GLuint{0};
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
      glDeleteShader(shader);
      return GLuint{0};
    }
    return shader;
  };
  const GLuint vs = compiled(GL_VERTEX_SHADER, vertex), fs = compiled(GL_FRAGMENT_SHADER, fragment);
  GLint linked = GL_FALSE;
  if (vs && fs) {
    const GLuint program = glCreateProgram();
    if (program) {
      glAttachShader(program, vs);
      glAttachShader(program, fs);
      glLinkProgram(program);
      glGetProgramiv(program, GL_LINK_STATUS, &linked);
      glDeleteProgram(program);
    }
  }
  if (vs) glDeleteShader(vs);
  if (fs) glDeleteShader(fs);
  while (glGetError() != NO_ERROR_GL) {
  }
  return linked == GL_TRUE;
}

// The OpenGL 3 backend refuses a context below 3.0 (and then has no state,
// so it must not be used at all); one whose shaders would not run is shut
// down again.
const Renderer* start_renderer() {
  if (ImGui_ImplOpenGL3_Init("#version 130")) {
    if (shading_language_works()) return &opengl3_renderer;
    ImGui_ImplOpenGL3_Shutdown();
  }
  if (opengl2_functions_present() && ImGui_ImplOpenGL2_Init()) return &opengl2_renderer;
  return nullptr;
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

double clock_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// The state of the one window; lives on the stack of run_shell.
struct Window {
  HWND hwnd = nullptr;
  HDC dc = nullptr;
  HGLRC gl = nullptr;
  Wgl wgl;
  float scale = 1.0f;
  const Renderer* renderer = nullptr;
  int texture_limit = 0;  // the fonts' atlas fits this; halved after an upload the driver refused
  // The atlas of the ImGui context, made before it (the fonts are baked
  // while the OpenGL context is made) and gone only after it.
  ImFontAtlas atlas;
  std::unique_ptr<ShellApp> app;
  WakeUps wake_ups;
  int enter_presses = 0;
  int escape_presses = 0;
  int tab_steps = 0;
  unsigned caret_blink_ms = GetCaretBlinkTime();
  bool focused = false;  // has the keyboard focus
  std::optional<SystemCaret> caret;
  bool close_requested = false;
  bool in_frame = false;
  bool closing = false;
  bool first_frame_drawn = false;
  std::string shutdown_reason;  // the reason given to Windows; empty when none
  // Where the last mouse message put the pointer, in client pixels; none
  // after it left the window.
  std::optional<POINT> pointer;
};

Window* window_of(HWND hwnd) { return reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

float dpi_scale_of_monitor(HMONITOR monitor) {
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto fn = system_function<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  UINT x = 96, y = 96;
  if (!fn || FAILED(fn(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) || x == 0) return 1.0f;
  return static_cast<float>(x) / 96.0f;
}

bool high_contrast_on() {
  HIGHCONTRASTW hc{};
  hc.cbSize = sizeof hc;
  return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && theme::high_contrast_from_flags(hc.dwFlags);
}

// The palette for the system's setting: the dark one, or in high-contrast
// mode the system's colours. Read at the start and again whenever the
// system says its settings or colours changed.
void follow_system_colors() {
  const auto color = [](int index) { return static_cast<std::uint32_t>(GetSysColor(index)); };
  const theme::SystemColors system{color(COLOR_WINDOW),     color(COLOR_WINDOWTEXT),    color(COLOR_BTNFACE),
                                   color(COLOR_BTNTEXT),    color(COLOR_HIGHLIGHT),     color(COLOR_HIGHLIGHTTEXT),
                                   color(COLOR_GRAYTEXT),   color(COLOR_HOTLIGHT)};
  theme::use_palette(theme::palette_for(high_contrast_on(), system), ImGui::GetStyle());
}

// Arms the system timer for the earliest wake-up still to come.
void arm_timer(Window& w) {
  const std::optional<double> next = next_wake_up(w.wake_ups);
  if (!next) {
    KillTimer(w.hwnd, REDRAW_TIMER);
    return;
  }
  const UINT ms = static_cast<UINT>(std::max(1.0, std::ceil((*next - clock_seconds()) * 1000.0)));
  SetTimer(w.hwnd, REDRAW_TIMER, ms, nullptr);
}

void schedule_redraw(Window& w, double seconds) {
  add_wake_up(w.wake_ups, clock_seconds() + seconds);
  arm_timer(w);
}

// A system move of the window following the pointer until the button is
// released. The move loop swallows the button release, so ImGui is told.
void start_system_move(Window& w) {
  ReleaseCapture();
  SendMessageW(w.hwnd, WM_NCLBUTTONDOWN, HTCAPTION, 0);
  ImGui::GetIO().MouseDown[0] = false;
}

// While the screens hold the session, Windows names the reason to a user who
// shuts down, and the window refuses WM_QUERYENDSESSION.
void hold_session(Window& w, const std::string& reason) {
  if (reason == w.shutdown_reason) return;
  if (reason.empty()) {
    ShutdownBlockReasonDestroy(w.hwnd);
  } else {
    ShutdownBlockReasonCreate(w.hwnd, utf16_from_utf8(reason).c_str());
  }
  w.shutdown_reason = reason;
}

// A close the screens ask for goes the way of every other close request: the
// next frame may still refuse it (a job that has just started must finish).
void apply_requests(Window& w, const WindowRequests& requests, bool close_was_requested) {
  if (requests.redraw_after >= 0) schedule_redraw(w, requests.redraw_after);
  hold_session(w, requests.shutdown_reason);
  if (close_was_requested && !requests.refuse_close) {
    w.closing = true;
    DestroyWindow(w.hwnd);
    return;
  }
  if (requests.close) {
    PostMessageW(w.hwnd, WM_CLOSE, 0, 0);
    return;
  }
  if (requests.start_move) start_system_move(w);
}

// Uploads the atlas, the first time with the renderer's other objects (which
// the renderer would otherwise make, unchecked, in its first frame);
// whether the driver took it.
bool upload_atlas(Window& w, bool first) {
  while (glGetError() != NO_ERROR_GL) {
  }
  bool made = false;
  if (first) {
    made = w.renderer->create_device_objects();
  } else {
    w.renderer->destroy_fonts_texture();
    made = w.renderer->create_fonts_texture();
  }
  return made && glGetError() == NO_ERROR_GL;
}

// Brings the fonts up to date and uploads them when they changed (or have
// never been uploaded); an upload the driver refuses leads to a smaller
// atlas (font_upload.h).
void upload_fonts(Window& w, bool first) {
  const FontUploadSteps steps{
      [&](int limit, bool texture_lost) { return w.app->prepare_fonts(w.scale, limit, texture_lost); },
      [&](bool first_upload) { return upload_atlas(w, first_upload); }};
  w.texture_limit = upload_fonts_within(w.texture_limit, MIN_TEXTURE_LIMIT, first, steps);
}

void render_frame(Window& w) {
  if (w.in_frame || w.closing || !w.app) return;  // a modal loop inside a frame (picker, move) may call back
  w.in_frame = true;
  upload_fonts(w, false);
  w.renderer->new_frame();
  ImGui_ImplWin32_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  RECT client;
  GetClientRect(w.hwnd, &client);
  const int width_px = client.right - client.left, height_px = client.bottom - client.top;
  io.DisplaySize = ImVec2(static_cast<float>(width_px) / w.scale, static_cast<float>(height_px) / w.scale);
  io.DisplayFramebufferScale = ImVec2(w.scale, w.scale);
  // ImGui's backend reads the pointer's position at the start of the frame
  // (GetCursorPos), which on a busy machine is where the pointer is now, not
  // where it was when the message of this frame came: a click followed by a
  // quick move would land on whatever the pointer has moved to. The position
  // the message itself carries is the one that counts; the backend still
  // decides whether the window has the pointer at all.
  if (io.MousePos.x > -FLT_MAX && w.pointer) io.MousePos = ImVec2(static_cast<float>(w.pointer->x),
                                                                     static_cast<float>(w.pointer->y));
  if (io.MousePos.x > -FLT_MAX) io.MousePos = ImVec2(io.MousePos.x / w.scale, io.MousePos.y / w.scale);

  ImGui::NewFrame();
  FrameInput input;
  input.now = ImGui::GetTime();
  input.enter_presses = std::exchange(w.enter_presses, 0);
  input.escape_presses = std::exchange(w.escape_presses, 0);
  input.tab_steps = std::exchange(w.tab_steps, 0);
  input.caret_blink_ms = w.caret_blink_ms;
  input.window_focused = w.focused;
  input.close_requested = std::exchange(w.close_requested, false);
  input.window_size = io.DisplaySize;
  WindowRequests requests;
  w.app->frame(input, requests);
  ImGui::Render();

  glViewport(0, 0, width_px, height_px);
  glClearColor(0, 0, 0, 0);  // transparent where nothing is painted
  glClear(GL_COLOR_BUFFER_BIT);
  w.renderer->render(ImGui::GetDrawData());
  SwapBuffers(w.dc);
  if (!std::exchange(w.first_frame_drawn, true)) startup_mark("first-frame");
  w.in_frame = false;
  if (w.caret) w.caret->follow(w.focused ? requests.text_caret : std::nullopt, w.scale);
  apply_requests(w, requests, input.close_requested);
}

// Whether ImGui kept a window of the last frame hidden: a tooltip or other
// window sized to its content is measured in its first frame and shown from
// the second, which nothing else may ask for.
bool imgui_window_waits_for_a_frame() {
  for (const ImGuiWindow* window : GImGui->Windows) {
    if (window->Active && (window->HiddenFramesCanSkipItems > 0 || window->HiddenFramesCannotSkipItems > 0)) {
      return true;
    }
  }
  return false;
}

// Draws `frames` frames, and more while the last one could not draw
// everything yet (a character new to the fonts, a window ImGui held back).
void draw_frames(Window& w, int frames) {
  int extra = 0;
  for (int i = 0; i < frames && !w.closing; ++i) {
    render_frame(w);
    const bool more = w.app && (w.app->needs_another_frame() || imgui_window_waits_for_a_frame());
    if (i + 1 == frames && more && extra < MAX_EXTRA_FRAMES) {
      ++frames;
      ++extra;
    }
  }
}

bool is_discrete_input(UINT msg) {
  switch (msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP:
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP:
    case WM_CHAR: case WM_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

bool key_held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Tab and Shift+Tab move the focus through the screen's controls in the
// window's own order (ui/focus.h), so ImGui never sees them: its own Tab
// reaches text fields only, and Ctrl+Tab would open its window switcher.
// Held, Tab repeats as in native dialogs. Returns whether the message was
// a Tab's.
bool take_tab_key(Window& w, UINT msg, WPARAM wparam) {
  if (wparam != VK_TAB) return false;
  if (msg == WM_KEYDOWN && !key_held(VK_CONTROL) && !key_held(VK_MENU)) w.tab_steps += key_held(VK_SHIFT) ? -1 : 1;
  return msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR;
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Window* w = window_of(hwnd);
  if (w && (msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_CHAR) && take_tab_key(*w, msg, wparam)) return 0;
  if (w && msg == WM_KEYDOWN && wparam == VK_SPACE && ImGui::GetCurrentContext()) show_focus_ring_for_key();
  if (w && ImGui::GetCurrentContext() && ImGui_ImplWin32_WndProcHandler(hwnd, msg, wparam, lparam)) return 1;
  switch (msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP:
      if (w) w->pointer = POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      break;
    case WM_MOUSELEAVE:
      if (w) w->pointer.reset();
      break;
    case WM_KEYDOWN:
      // A key held down repeats its WM_KEYDOWN with the previous-state bit
      // (30) set; only the first one is a press.
      if (w && !(lparam & (1 << 30))) {
        if (wparam == VK_RETURN) ++w->enter_presses;
        if (wparam == VK_ESCAPE) ++w->escape_presses;
      }
      break;
    case WM_CLOSE:
      // The screens decide in the next frame whether the window may close.
      if (w && w->app) {
        w->close_requested = true;
        render_frame(*w);
        return 0;
      }
      break;
    case WM_DPICHANGED:
      if (w) {
        w->scale = HIWORD(wparam) / 96.0f;
        const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        render_frame(*w);
      }
      return 0;
    // Timers and redraw requests are drawn here, not in run_loop: the
    // system's modal loops (a window move, the folder picker) dispatch them
    // to this procedure while run_loop waits.
    case WM_TIMER:
      if (w && wparam == REDRAW_TIMER) {
        if (take_due_wake_ups(w->wake_ups, clock_seconds())) draw_frames(*w, 1);
        arm_timer(*w);
      }
      return 0;
    case WM_APP_REDRAW:
      if (w) draw_frames(*w, 1);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      if (w) draw_frames(*w, 1);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    // The caret is the focused window's: it goes with the focus, and the
    // field's own caret stops blinking.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (w) {
        w->focused = msg == WM_SETFOCUS;
        if (!w->focused && w->caret) w->caret->hide();
        if (w->app) draw_frames(*w, 1);
      }
      break;
    case WM_SETTINGCHANGE:
    case WM_SYSCOLORCHANGE:
      if (w && w->app) {
        w->caret_blink_ms = GetCaretBlinkTime();
        follow_system_colors();
        draw_frames(*w, 1);
      }
      break;
    case WM_QUERYENDSESSION:
      if (w && !w->shutdown_reason.empty()) return FALSE;  // a job runs
      break;
    case WM_SYSCOMMAND:
      // Alt+Space opens the system menu (Move, Minimize, Close). The window
      // has no menu bar, so Alt alone or with a letter would only beep.
      if ((wparam & 0xFFF0) == SC_KEYMENU && lparam != VK_SPACE) return 0;
      break;
    case WM_GETOBJECT:
      if (w && w->app) {
        if (const std::optional<LRESULT> answer = w->app->get_object(wparam, lparam)) return *answer;
      }
      break;
    case WM_DESTROY:
      if (w && w->app) w->app->window_destroyed();
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

HWND create_native_window(const ShellOptions& options, Window& w, HICON icon) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.hIcon = icon;
  wc.hIconSm = icon;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = window_class;
  RegisterClassExW(&wc);

  // Centred on the primary monitor, in the primary monitor's scale; clamped
  // to the monitor when it is smaller than the window.
  const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  w.scale = dpi_scale_of_monitor(primary);
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  int width = static_cast<int>(std::lround(options.width * w.scale));
  int height = static_cast<int>(std::lround(options.height * w.scale));
  if (GetMonitorInfoW(primary, &info)) {
    const int mw = info.rcMonitor.right - info.rcMonitor.left, mh = info.rcMonitor.bottom - info.rcMonitor.top;
    if (mw > 0 && mh > 0) {
      width = std::min(width, mw);
      height = std::min(height, mh);
      x = info.rcMonitor.left + (mw - width) / 2;
      y = info.rcMonitor.top + (mh - height) / 2;
    }
  }
  // A popup window: no caption, no border, no maximize box, not resizable;
  // the system menu and minimize box keep the taskbar's commands working.
  return CreateWindowExW(WS_EX_APPWINDOW, window_class, utf16_from_utf8(options.title).c_str(),
                         WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, x, y, width, height, nullptr, nullptr, instance,
                         nullptr);
}

// The system menu (Alt+Space, the taskbar's) offers what the window can do:
// move, minimize and close; restoring, sizing and maximizing never apply.
void trim_system_menu(HWND hwnd) {
  if (const HMENU menu = GetSystemMenu(hwnd, FALSE)) {
    for (const UINT command : {SC_RESTORE, SC_SIZE, SC_MAXIMIZE}) DeleteMenu(menu, command, MF_BYCOMMAND);
  }
}

bool create_gl_context(Window& w) {
  if (!w.wgl.ok()) return false;
  w.dc = GetDC(w.hwnd);
  PIXELFORMATDESCRIPTOR pfd{};
  pfd.nSize = sizeof pfd;
  pfd.nVersion = 1;
  pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  pfd.iPixelType = PFD_TYPE_RGBA;
  pfd.cColorBits = 32;
  pfd.cAlphaBits = 8;
  pfd.iLayerType = PFD_MAIN_PLANE;
  const int format = ChoosePixelFormat(w.dc, &pfd);
  if (format == 0 || !SetPixelFormat(w.dc, format, &pfd)) return false;
  w.gl = w.wgl.create(w.dc);
  return w.gl && w.wgl.make_current(w.dc, w.gl);
}

void run_loop(Window& w) {
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    bool input = false;
    do {
      if (msg.message == WM_QUIT) return;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
      // ImGui samples the button state once per frame: a press and release
      // that arrive together would otherwise cancel out, so discrete input
      // gets a frame of its own.
      if (is_discrete_input(msg.message) && msg.hwnd == w.hwnd) render_frame(w);
      input = input || is_input_message(msg.message);
    } while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
    // ImGui shows some effects of input one frame later: after input, draw
    // and settle. Timers, redraw requests and paints were drawn as they came;
    // other messages (the system's caret timer, for one) change nothing.
    if (input) draw_frames(w, SETTLE_FRAMES);
  }
}

}  // namespace

LRESULT CALLBACK SetupWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  const auto next = def_subclass_proc();
  if (msg == WM_NCCALCSIZE && wparam != 0) return 0;
  const LRESULT answer = next ? next(hwnd, msg, wparam, lparam) : DefWindowProcW(hwnd, msg, wparam, lparam);
  if (msg == WM_NCHITTEST) {
    switch (answer) {
      case HTSYSMENU: case HTMINBUTTON: case HTMAXBUTTON: case HTCLOSE: case HTHELP:
        return HTCLIENT;
      default:
        break;
    }
  }
  return answer;
}

namespace {

// The fonts baked on a thread of their own; without a thread to spare, here
// and now.
std::jthread start_baking(const BakeFonts& bake, Window& w) {
  if (!bake) return {};
  try {
    return std::jthread([&bake, &w] { bake(w.atlas, w.scale); });
  } catch (const std::system_error&) {
    bake(w.atlas, w.scale);
    return {};
  }
}

}  // namespace

Status run_shell(const ShellOptions& options, const CreateShellApp& create) {
  Window w;
  HICON icon = options.icon ? icon_from_image(*options.icon) : nullptr;
  w.hwnd = create_native_window(options, w, icon);
  if (!w.hwnd) return Status::failure("the window cannot be created");
  startup_mark("window");
  SetWindowLongPtrW(w.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&w));
  std::jthread baking = start_baking(options.bake_fonts, w);
  const bool has_context = create_gl_context(w);
  if (baking.joinable()) baking.join();
  if (!has_context) {
    DestroyWindow(w.hwnd);
    return Status::failure("the OpenGL context cannot be created");
  }
  startup_mark("opengl-context");
  // An alpha channel the system composes where it can (blur-behind with an
  // empty region makes the desktop show through transparent pixels).
  ImGui_ImplWin32_EnableAlphaCompositing(w.hwnd);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext(&w.atlas);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the window is stored between runs
  io.ImeSetInputScreenPosFn = nullptr;  // the window places the input method itself (ui/text_caret.h)
  io.LogFilename = nullptr;
  io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
  ImGui_ImplWin32_Init(w.hwnd);
  w.renderer = start_renderer();
  if (!w.renderer) {
    ImGui_ImplWin32_Shutdown();
    ImGui::DestroyContext();
    w.wgl.make_current(nullptr, nullptr);
    w.wgl.destroy(w.gl);
    DestroyWindow(w.hwnd);
    if (icon) DestroyIcon(icon);
    UnregisterClassW(window_class, GetModuleHandleW(nullptr));
    return Status::failure("the OpenGL context offers neither OpenGL 3 nor OpenGL 1.1 rendering");
  }
  startup_mark(std::string("renderer-") + w.renderer->name);
  GLint max_texture = 0;
  glGetIntegerv(MAX_TEXTURE_SIZE, &max_texture);
  w.texture_limit = std::clamp(static_cast<int>(max_texture), MIN_TEXTURE_LIMIT, LARGEST_ATLAS);

  follow_system_colors();
  const HWND hwnd = w.hwnd;
  // Textures of any size from OpenGL 2.0 (or with the extension), edge
  // clamping from 1.2; Windows' generic OpenGL 1.1 has neither.
  const int version = gl_version();
  ShellContext context{w.hwnd, w.scale, w.texture_limit,
                       version >= 20 || has_extension("GL_ARB_texture_non_power_of_two"), version >= 12,
                       [hwnd] { PostMessageW(hwnd, WM_APP_REDRAW, 0, 0); }};
  w.caret.emplace(w.hwnd);
  w.app = create(context);
  upload_fonts(w, true);
  startup_mark("app");

  trim_system_menu(w.hwnd);
  ShowWindow(w.hwnd, SW_SHOWNORMAL);
  UpdateWindow(w.hwnd);
  draw_frames(w, 1);
  run_loop(w);

  w.app.reset();
  w.caret.reset();
  w.renderer->shutdown();
  ImGui_ImplWin32_Shutdown();
  ImGui::DestroyContext();
  w.wgl.make_current(nullptr, nullptr);
  if (w.gl) w.wgl.destroy(w.gl);
  if (icon) DestroyIcon(icon);
  UnregisterClassW(window_class, GetModuleHandleW(nullptr));
  return Status::success();
}

}  // namespace setup
