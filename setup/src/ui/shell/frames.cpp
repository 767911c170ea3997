// The window's frames: each one the application's, drawn with the toolkit
// in logical points and shown; then what the frame asked of the window
// (a redraw later, a close, a move, the session held) is carried out.
#include <imgui.h>
#include <imgui_impl_win32.h>
#include <imgui_internal.h>
#include <imgui_impl_opengl3_loader.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "base/utf.h"
#include "ui/shell/shell_window.h"
#include "ui/shell/startup_marks.h"
#include "ui/shell/texture_upload.h"

namespace setup::shell {

namespace {

// Frames drawn on top of the planned ones while a frame says it could not
// draw everything yet; bounds a frame that keeps saying so.
constexpr int MAX_EXTRA_FRAMES = 4;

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

}  // namespace

double clock_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void arm_timer(Window& w) {
  const std::optional<double> next = next_wake_up(w.wake_ups);
  if (!next) {
    KillTimer(w.hwnd, REDRAW_TIMER);
    return;
  }
  const UINT ms = static_cast<UINT>(std::max(1.0, std::ceil((*next - clock_seconds()) * 1000.0)));
  SetTimer(w.hwnd, REDRAW_TIMER, ms, nullptr);
}

void render_frame(Window& w) {
  if (w.in_frame || w.closing || !w.app) return;  // a modal loop inside a frame (picker, move) may call back
  w.in_frame = true;
  w.texture_limit = upload_fonts(*w.app, **w.renderer, w.scale, w.texture_limit, false);
  (*w.renderer)->new_frame();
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
  (*w.renderer)->render(ImGui::GetDrawData());
  w.gl->swap_buffers();
  if (!std::exchange(w.first_frame_drawn, true)) startup_mark("first-frame");
  w.in_frame = false;
  if (w.caret) w.caret->follow(w.focused ? requests.text_caret : std::nullopt, w.scale);
  apply_requests(w, requests, input.close_requested);
}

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

}  // namespace setup::shell
