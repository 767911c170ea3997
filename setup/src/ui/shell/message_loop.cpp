// The message loop: it sleeps until a message comes, dispatches what has
// come, and draws the frames input asks for. Timers, redraw requests and
// paints are drawn by the window procedure as they come, also inside the
// system's modal loops (a window move, the folder picker).
#include "ui/shell/shell_window.h"

namespace setup::shell {

namespace {

// ImGui shows some effects of input one frame later: after input, draw and
// settle.
constexpr int SETTLE_FRAMES = 2;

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

}  // namespace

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
    // Other messages (the system's caret timer, for one) change nothing.
    if (input) draw_frames(w, SETTLE_FRAMES);
  }
}

}  // namespace setup::shell
