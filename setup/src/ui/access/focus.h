// The keyboard focus of the window: which control Tab and Shift+Tab reach,
// in which order, and where the focus goes when a screen appears.
//
// The screens' controls are painted by the program, so the window keeps the
// tab order itself: every frame each focusable control (enabled, on screen)
// registers a stop, and at the end of the frame the stops are put in visual
// order: row by row from the top, left to right within a row, the title
// strip's close button last. The drag areas of the banner and the title
// strip are no stops and never take the focus.
//
// The focus itself is ImGui's navigation focus (NavId), so the focus ring,
// Space and the arrow keys keep working as ImGui draws and handles them; the
// folder field, when it receives the focus, is also made active for typing,
// its text selected. A new screen puts the focus on its primary button (or,
// while that is disabled, on the button beside it; on the progress screen,
// on the progress bar) without showing the ring:
// like native dialogs, the ring shows only once the keyboard is used, but
// Enter, Space and a screen reader find the focus where it belongs. A stop
// that had the focus and is gone (the running-application box closed, a
// button disabled) hands the focus to the screen's default in the same way.
// A bare Alt moves nothing: the window has no menu bar.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "ui/kit/frame.h"

namespace setup {

// Kept by the window between frames.
struct KeyboardFocus {
  std::vector<FocusStop> order;     // the last frame's stops, in tab order
  std::vector<FocusStop> building;  // this frame's, as the widgets register them (Ui::focus_stops)
  std::optional<std::size_t> screen;  // which screen the last frame showed
  ImGuiID requested = 0;  // a control asked to take the focus (request_focus), 0 for none
};

// Asks for the focus to move onto a control (an accessibility client's
// accFocus, say) at the end of the next frame, if it is a stop then; the
// ring stays as it is. Never moves the focus inside the call.
void request_focus(KeyboardFocus& focus, ImGuiID id);

// The stops in visual order: rows from the top (a stop whose vertical centre
// lies inside the first stop of the row belongs to it), each left to right;
// the close button after all others.
std::vector<FocusStop> tab_order(std::vector<FocusStop> stops);

// Where the focus goes at the end of a frame (nullopt: it stays).
struct FocusMove {
  ImGuiID to = 0;          // 0: no control keeps the focus
  bool show_ring = false;  // the keyboard moved it: the ring shows; else it stays as shown or hidden as it was
};
// `current` is the focused control (0 for none), `tab_steps` the Tab presses
// of the frame less its Shift+Tab presses. Tab runs around the order,
// starting at the first (or, backwards, the last) stop when none has the
// focus. A new screen, or a focused stop that is gone, moves the focus to
// the default (none on a screen without buttons), the ring as it was: once
// the keyboard has shown it, it stays.
std::optional<FocusMove> decide_focus(const std::vector<FocusStop>& order, ImGuiID current, bool screen_changed,
                                      int tab_steps);

// The stop a screen focuses first: its enabled primary button, else the
// first other button of its button row, else its progress bar (which the
// screen's heading names); 0 when it has none of them.
ImGuiID default_focus(const std::vector<FocusStop>& order);

// Orders this frame's stops and moves the focus as decide_focus says (a
// request_focus comes first, Tab presses of the same frame then count from
// it). Call inside the window the controls were built in, after the last of
// them. Returns whether the focus moved: the frame was built with it where
// it was, and only the next frame draws it where it is now.
bool end_focus_frame(KeyboardFocus& focus, std::size_t screen, int tab_steps);

// The control with the keyboard focus (the folder field while it takes the
// keys), or 0.
ImGuiID focused_control();

// A key that acts on the focused control (Space) shows the ring first, as
// native controls show their focus cues on keyboard use; ImGui presses only
// a control whose ring shows. Call before the frame that handles the key.
void show_focus_ring_for_key();

}  // namespace setup
