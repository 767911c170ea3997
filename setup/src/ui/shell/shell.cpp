// The order of the window's start; its teardown is the destruction of its
// state (shell_window.h), whichever step the start ends at.
#include "ui/shell/shell.h"

#include <imgui.h>
#include <imgui_impl_win32.h>

#include <algorithm>
#include <string>
#include <system_error>
#include <thread>

#include "ui/kit/fonts.h"
#include "ui/shell/shell_window.h"
#include "ui/shell/startup_marks.h"
#include "ui/shell/texture_upload.h"

namespace setup {

namespace {

// The fonts baked on a thread of their own; without a thread to spare, here
// and now.
std::jthread start_baking(const BakeFonts& bake, shell::Window& w) {
  if (!bake) return {};
  try {
    return std::jthread([&bake, &w] { bake(w.atlas, w.scale); });
  } catch (const std::system_error&) {
    bake(w.atlas, w.scale);
    return {};
  }
}

// The window in the primary monitor's scale, with its class and its icon.
Status open_window(const ShellOptions& options, shell::Window& w) {
  w.icon = window_icon(options.icon);
  w.window_class = WindowClass::register_class(SETUP_WINDOW_CLASS, shell::window_proc, w.icon.get());
  if (!w.window_class) return Status::failure("the window cannot be created");
  w.scale = dpi_scale_of_monitor(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
  w.window = create_native_window(SETUP_WINDOW_CLASS, options, w.scale);
  if (!w.window) return Status::failure("the window cannot be created");
  w.hwnd = w.window.get();
  shell::attach(w);
  return Status::success();
}

// The OpenGL context, made while the fonts are baked, then the toolkit and
// the first renderer that can draw with the context.
Status start_drawing(const ShellOptions& options, shell::Window& w) {
  std::jthread baking = start_baking(options.bake_fonts, w);
  Expected<GlContext> gl = GlContext::create(w.hwnd);
  if (baking.joinable()) baking.join();
  if (!gl.ok()) return gl.status();
  w.gl.emplace(std::move(gl.value()));
  startup_mark("opengl-context");
  // An alpha channel the system composes where it can (blur-behind with an
  // empty region makes the desktop show through transparent pixels).
  ImGui_ImplWin32_EnableAlphaCompositing(w.hwnd);
  w.toolkit.emplace(w.hwnd, w.atlas);
  w.renderer = start_renderer();
  if (!w.renderer) return Status::failure("the OpenGL context offers neither OpenGL 3 nor OpenGL 1.1 rendering");
  startup_mark(std::string("renderer-") + (*w.renderer)->name);
  return Status::success();
}

// The application on the window, its fonts uploaded.
void start_app(const CreateShellApp& create, shell::Window& w) {
  const GlCapabilities gl = current_gl_capabilities();
  w.texture_limit = std::clamp(gl.max_texture_size, MIN_TEXTURE_LIMIT, LARGEST_ATLAS);
  shell::follow_system_colors();
  const HWND hwnd = w.hwnd;
  const ShellContext context{w.hwnd, w.scale, w.texture_limit, gl.npot_textures, gl.clamp_to_edge,
                             [hwnd] { PostMessageW(hwnd, shell::WM_APP_REDRAW, 0, 0); }};
  w.caret.emplace(w.hwnd);
  w.app = create(context);
  w.texture_limit = upload_fonts(*w.app, **w.renderer, w.scale, w.texture_limit, true);
  startup_mark("app");
}

}  // namespace

Status run_shell(const ShellOptions& options, const CreateShellApp& create) {
  shell::Window w;
  if (const Status opened = open_window(options, w); !opened.ok()) return opened;
  startup_mark("window");
  if (const Status drawing = start_drawing(options, w); !drawing.ok()) return drawing;
  start_app(create, w);
  trim_system_menu(w.hwnd);
  ShowWindow(w.hwnd, SW_SHOWNORMAL);
  UpdateWindow(w.hwnd);
  shell::draw_frames(w, 1);
  shell::run_loop(w);
  return Status::success();
}

}  // namespace setup
