#include "ui/kit/caret_blink.h"

#include <imgui_internal.h>

#include <cmath>

namespace setup {

namespace {

// ImGui blinks the text caret on a clock of its own: shown for 0.8 s of
// every 1.2 s, the clock set back to -0.3 s whenever the caret moves. The
// field blinks it at the system's rate instead: ImGui's clock keeps counting
// the time since the caret moved, and for the one call that draws the field
// it holds a value that makes ImGui show or hide the caret as the system's
// rate says; after the call it is put back and moved on by the frame's time,
// unless ImGui has set it back.
constexpr float IMGUI_CARET_MOVED = -0.3f;
constexpr float IMGUI_CARET_SHOWN = -1.0e6f;  // ImGui shows the caret while its clock is below zero
constexpr float IMGUI_CARET_HIDDEN = 1201.0f;  // 1000 periods and 1.0 s: in the hidden part of its period

}  // namespace

bool caret_shown(double since_moved, unsigned blink_ms) {
  if (blink_ms == CARET_NO_BLINK || blink_ms == 0 || since_moved < 0) return true;
  const double half = blink_ms / 1000.0;
  return static_cast<long long>(std::floor(since_moved / half)) % 2 == 0;
}

std::optional<double> caret_changes_in(double since_moved, unsigned blink_ms) {
  if (blink_ms == CARET_NO_BLINK || blink_ms == 0) return std::nullopt;
  if (since_moved < 0) return -since_moved + blink_ms / 1000.0;
  const double half = blink_ms / 1000.0;
  return (std::floor(since_moved / half) + 1) * half - since_moved;
}

CaretBlink force_caret_blink(ImGuiID field, bool window_focused, unsigned blink_ms) {
  CaretBlink blink;
  if (GImGui->ActiveId != field) return blink;  // the field is made active (and its caret shown) in the call
  blink.state = ImGui::GetInputTextState(field);
  if (!blink.state) return blink;
  const float dt = ImGui::GetIO().DeltaTime;
  blink.clock = blink.state->CursorAnim;
  const bool shown = window_focused && caret_shown(blink.clock + dt - IMGUI_CARET_MOVED, blink_ms);
  blink.forced = shown ? IMGUI_CARET_SHOWN : IMGUI_CARET_HIDDEN - dt;
  blink.state->CursorAnim = blink.forced;
  return blink;
}

double restore_caret_clock(const CaretBlink& blink) {
  ImGuiInputTextState* state = blink.state;
  if (!state) return 0;
  float ran_on = blink.forced;
  ran_on += ImGui::GetIO().DeltaTime;  // as ImGui adds it, to the bit
  if (state->CursorAnim == ran_on) state->CursorAnim = blink.clock + ImGui::GetIO().DeltaTime;
  return state->CursorAnim - IMGUI_CARET_MOVED;
}

}  // namespace setup
