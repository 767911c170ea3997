// The state of the one window, shared by the shell's own files and by none
// other: its start and teardown (shell.cpp), its frames (frames.cpp), the
// window procedure (window_proc.cpp) and the message loop
// (message_loop.cpp).
//
// The state holds an owner for every resource in the order they are made,
// so that their destruction in reverse is the window's one teardown, taken
// on every way out of run_shell: the application, the caret, the renderer,
// the toolkit's context (the atlas after it), the OpenGL context, the window,
// its class, its icon.
#pragma once

#include <windows.h>

#include <imgui.h>

#include <memory>
#include <optional>
#include <string>

#include "ui/access/text_caret.h"
#include "ui/shell/frame_pacing.h"
#include "ui/shell/gl_context.h"
#include "ui/shell/native_window.h"
#include "ui/shell/renderer.h"
#include "ui/shell/shell.h"
#include "ui/shell/toolkit_context.h"
#include "ui/shell/window_class.h"

namespace setup::shell {

inline constexpr UINT WM_APP_REDRAW = WM_APP + 1;
inline constexpr UINT_PTR REDRAW_TIMER = 1;

struct Window {
  Window() = default;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  // The procedure stops reaching the state before its owners go: the window,
  // destroyed among them, then gets the system's handling alone.
  ~Window() {
    if (hwnd) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  }

  UniqueIcon icon;
  std::optional<WindowClass> window_class;
  UniqueWindow window;  // released by the procedure when the window is destroyed
  HWND hwnd = nullptr;  // the window while it exists
  std::optional<GlContext> gl;
  // The atlas of the toolkit's context, made before it (the fonts are baked
  // while the OpenGL context is made) and gone only after it.
  ImFontAtlas atlas;
  std::optional<ToolkitContext> toolkit;
  std::optional<RunningRenderer> renderer;
  std::optional<SystemCaret> caret;
  std::unique_ptr<ShellApp> app;

  float scale = 1.0f;
  int texture_limit = 0;  // the fonts' atlas fits this; halved after an upload the driver refused
  WakeUps wake_ups;
  int enter_presses = 0;
  int escape_presses = 0;
  int tab_steps = 0;
  unsigned caret_blink_ms = GetCaretBlinkTime();
  bool focused = false;  // has the keyboard focus
  bool close_requested = false;
  bool in_frame = false;
  bool closing = false;
  bool first_frame_drawn = false;
  std::string shutdown_reason;  // the reason given to Windows; empty when none
  // Where the last mouse message put the pointer, in client pixels; none
  // after it left the window.
  std::optional<POINT> pointer;
};

// The state the window's procedure reaches; null before it is attached and
// after it is detached.
inline Window* window_of(HWND hwnd) { return reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }
inline void attach(Window& w) { SetWindowLongPtrW(w.hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&w)); }

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// One frame: the application's, drawn and shown, its requests carried out.
// Nothing while a frame is being drawn (a modal loop inside one calls
// back), while closing, or before the application exists.
void render_frame(Window& w);
// Draws `frames` frames, and more while the last one could not draw
// everything yet (a character new to the fonts, a window ImGui held back).
void draw_frames(Window& w, int frames);
// Arms the system timer for the earliest wake-up still to come.
void arm_timer(Window& w);
// The seconds on the clock the wake-ups are kept in.
double clock_seconds();

// The palette for the system's setting: the dark one, or in high-contrast
// mode the system's colours.
void follow_system_colors();

// Dispatches messages until the window has closed, drawing the frames that
// input asks for.
void run_loop(Window& w);

}  // namespace setup::shell
