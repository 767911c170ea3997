// The folder field's caret as the kit draws it: where it is, and when it
// shows while it blinks at the system's rate (on for the blink time, off for
// as long, restarting shown whenever it moves; steady when the system says
// not to blink).
#pragma once

#include <imgui.h>

#include <optional>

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

}  // namespace setup
