// The folder field's caret as the kit draws it: where it is, and when it
// shows while it blinks at the system's rate (on for the blink time, off for
// as long, restarting shown whenever it moves; steady when the system says
// not to blink), and how ImGui's own caret clock is made to follow that
// rate.
#pragma once

#include <imgui.h>

#include <optional>

struct ImGuiInputTextState;

namespace setup {

// GetCaretBlinkTime's answer (INFINITE) for a caret that does not blink.
inline constexpr unsigned CARET_NO_BLINK = 0xFFFFFFFFu;

// Whether the caret shows `since_moved` seconds after it last moved, and
// how long from then until that changes (nullopt: never).
bool caret_shown(double since_moved, unsigned blink_ms);
std::optional<double> caret_changes_in(double since_moved, unsigned blink_ms);

// The caret as the field draws it: top-left corner and height, logical points.
struct TextCaret {
  ImVec2 top_left;
  float height = 0;
};

// ImGui blinks a field's caret on a clock of its own. The field holds that
// clock, for the one call that draws it, at a value that shows or hides the
// caret as the system's rate says (hidden while the window lacks the
// focus), and puts it back afterwards.
struct CaretBlink {
  ImGuiInputTextState* state = nullptr;  // none: the field does not take the keys yet
  float clock = 0;   // ImGui's, before the call
  float forced = 0;  // what it holds during the call
};
// Before the call that draws the field `field`.
CaretBlink force_caret_blink(ImGuiID field, bool window_focused, unsigned blink_ms);
// After it: puts ImGui's clock back; returns the seconds since the caret moved.
double restore_caret_clock(const CaretBlink& blink);

}  // namespace setup
