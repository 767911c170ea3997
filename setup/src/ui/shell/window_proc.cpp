// The window procedure, one function per family of messages: keys, the
// pointer, drawing, the keyboard focus, the DPI scale, the system's settings
// and colours, the session's end, system commands, accessibility's objects,
// and the window's own lifetime. Each answers a message or leaves it to the
// system's handling (DefWindowProc).
#include <windowsx.h>

#include <imgui.h>

#include <optional>

#include "ui/access/focus.h"
#include "ui/shell/shell_window.h"

extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace setup::shell {

namespace {

using Answer = std::optional<LRESULT>;  // none: the system's handling

// Hands the message to the toolkit's Win32 backend once its context exists;
// whether the backend answered it itself (the cursor over its windows).
bool to_toolkit(const Window& w, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  return w.toolkit && ImGui_ImplWin32_WndProcHandler(hwnd, msg, wparam, lparam) != 0;
}

bool key_held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

// Tab and Shift+Tab move the focus through the screen's controls in the
// window's own order (ui/access/focus.h), so ImGui never sees them: its own
// Tab reaches text fields only, and Ctrl+Tab would open its window switcher.
// Held, Tab repeats as in native dialogs. Returns whether the message was
// a Tab's.
bool take_tab_key(Window& w, UINT msg, WPARAM wparam) {
  if (wparam != VK_TAB || (msg != WM_KEYDOWN && msg != WM_KEYUP && msg != WM_CHAR)) return false;
  if (msg == WM_KEYDOWN && !key_held(VK_CONTROL) && !key_held(VK_MENU)) w.tab_steps += key_held(VK_SHIFT) ? -1 : 1;
  return true;
}

// A key does one thing. Tab goes to the window's focus order; Enter and
// Escape are counted for the screens; the rest are the toolkit's, except
// keys pressed with Alt held (WM_SYSKEYDOWN, WM_SYSCHAR): those are the
// system's (Alt+Space opens the system menu, Alt+F4 closes). The toolkit's
// backend would take them for plain keys, and the Space of Alt+Space would
// press the control with the focus behind the menu; its release, which the
// menu then swallows, would never come, and the next Space would press
// nothing. A key's release with Alt held (WM_SYSKEYUP) still reaches the
// toolkit: it presses nothing, and a key pressed before Alt went down is
// released that way.
Answer on_key(Window& w, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (take_tab_key(w, msg, wparam)) return 0;
  if (msg == WM_SYSKEYDOWN || msg == WM_SYSCHAR || msg == WM_SYSDEADCHAR) return std::nullopt;
  if (msg == WM_KEYDOWN && wparam == VK_SPACE && w.toolkit) show_focus_ring_for_key();
  to_toolkit(w, hwnd, msg, wparam, lparam);
  // A key held down repeats its WM_KEYDOWN with the previous-state bit
  // (30) set; only the first one is a press.
  if (msg == WM_KEYDOWN && !(lparam & (1 << 30))) {
    if (wparam == VK_RETURN) ++w.enter_presses;
    if (wparam == VK_ESCAPE) ++w.escape_presses;
  }
  return std::nullopt;
}

Answer on_pointer(Window& w, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (to_toolkit(w, hwnd, msg, wparam, lparam)) return 1;
  switch (msg) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP:
      w.pointer = POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      break;
    case WM_MOUSELEAVE:
      w.pointer.reset();
      break;
    default:
      break;
  }
  return std::nullopt;
}

// Timers and redraw requests are drawn here, not in the message loop: the
// system's modal loops (a window move, the folder picker) dispatch them to
// this procedure while the loop waits.
Answer on_drawing(Window& w, HWND hwnd, UINT msg, WPARAM wparam) {
  switch (msg) {
    case WM_TIMER:
      if (wparam == REDRAW_TIMER) {
        if (take_due_wake_ups(w.wake_ups, clock_seconds())) draw_frames(w, 1);
        arm_timer(w);
      }
      return 0;
    case WM_APP_REDRAW:
      draw_frames(w, 1);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      draw_frames(w, 1);
      return 0;
    }
    default:  // WM_ERASEBKGND: every frame paints the whole window
      return 1;
  }
}

// The caret is the focused window's: it goes with the focus, and the
// field's own caret stops blinking.
Answer on_focus(Window& w, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  to_toolkit(w, hwnd, msg, wparam, lparam);
  w.focused = msg == WM_SETFOCUS;
  if (!w.focused && w.caret) w.caret->hide();
  if (w.app) draw_frames(w, 1);
  return std::nullopt;
}

// The window takes the size the system suggests for the new scale, and the
// fonts are made again for it before the next frame.
Answer on_dpi_changed(Window& w, HWND hwnd, WPARAM wparam, LPARAM lparam) {
  w.scale = HIWORD(wparam) / 96.0f;
  const RECT* suggested = reinterpret_cast<const RECT*>(lparam);
  SetWindowPos(hwnd, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
               suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  render_frame(w);
  return 0;
}

// High contrast, the system's colours and the caret's blink may have changed.
Answer on_settings_changed(Window& w) {
  if (w.app) {
    w.caret_blink_ms = GetCaretBlinkTime();
    follow_system_colors();
    draw_frames(w, 1);
  }
  return std::nullopt;
}

Answer on_query_end_session(const Window& w) {
  if (!w.shutdown_reason.empty()) return FALSE;  // a job runs
  return std::nullopt;
}

// Alt+Space opens the system menu (Move, Minimize, Close). The window has
// no menu bar, so Alt alone or with a letter would only beep.
Answer on_system_command(WPARAM wparam, LPARAM lparam) {
  if ((wparam & 0xFFF0) == SC_KEYMENU && lparam != VK_SPACE) return 0;
  return std::nullopt;
}

Answer on_get_object(Window& w, WPARAM wparam, LPARAM lparam) {
  if (!w.app) return std::nullopt;
  return w.app->get_object(wparam, lparam);
}

Answer on_lifetime(Window& w, UINT msg) {
  switch (msg) {
    case WM_CLOSE:
      // The screens decide in the next frame whether the window may close.
      if (!w.app) return std::nullopt;
      w.close_requested = true;
      render_frame(w);
      return 0;
    case WM_DESTROY:
      if (w.app) w.app->window_destroyed();
      PostQuitMessage(0);
      return 0;
    default:  // WM_NCDESTROY: the window is gone, and its owner has nothing left to destroy
      w.window.release();
      w.hwnd = nullptr;
      return std::nullopt;
  }
}

Answer on_message(Window& w, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_DEADCHAR:
    case WM_SYSKEYDOWN: case WM_SYSKEYUP: case WM_SYSCHAR: case WM_SYSDEADCHAR:
      return on_key(w, hwnd, msg, wparam, lparam);
    case WM_MOUSEMOVE: case WM_MOUSELEAVE: case WM_MOUSEWHEEL: case WM_MOUSEHWHEEL: case WM_SETCURSOR:
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK:
    case WM_XBUTTONDOWN: case WM_XBUTTONUP: case WM_XBUTTONDBLCLK:
      return on_pointer(w, hwnd, msg, wparam, lparam);
    case WM_TIMER: case WM_APP_REDRAW: case WM_PAINT: case WM_ERASEBKGND:
      return on_drawing(w, hwnd, msg, wparam);
    case WM_SETFOCUS: case WM_KILLFOCUS:
      return on_focus(w, hwnd, msg, wparam, lparam);
    case WM_DPICHANGED:
      return on_dpi_changed(w, hwnd, wparam, lparam);
    case WM_SETTINGCHANGE: case WM_SYSCOLORCHANGE:
      return on_settings_changed(w);
    case WM_QUERYENDSESSION:
      return on_query_end_session(w);
    case WM_SYSCOMMAND:
      return on_system_command(wparam, lparam);
    case WM_GETOBJECT:
      return on_get_object(w, wparam, lparam);
    case WM_CLOSE: case WM_DESTROY: case WM_NCDESTROY:
      return on_lifetime(w, msg);
    default:
      if (to_toolkit(w, hwnd, msg, wparam, lparam)) return 1;  // (game controllers arriving)
      return std::nullopt;
  }
}

}  // namespace

// Until the state is attached (while the window is being created) and after
// it is detached (while it is torn down), the system alone handles the window.
LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  Window* w = window_of(hwnd);
  const Answer answer = w ? on_message(*w, hwnd, msg, wparam, lparam) : std::nullopt;
  return answer ? *answer : DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace setup::shell
