// The window made readable to screen readers through Microsoft Active
// Accessibility. The window is painted by the program, so it has no native
// controls for a screen reader to find; it answers WM_GETOBJECT for its
// client area with an IAccessible of its own instead.
//
// What it promises:
// - The object answers only from the snapshot the window thread publishes
//   after each frame (the frame's elements, UiElement), never from the live
//   window state, so an answer is never half of one frame and half of the
//   next, also while the window thread is inside a modal loop (a window move,
//   the folder picker).
// - The window is a dialog named by its title; its children are the exposed
//   elements of the snapshot in reading order, child ids 1 to N. Locations
//   are screen pixels: the element's points times the window's DPI scale,
//   from the client area's screen position at the time of the call.
// - A default action, a focus request or a new value for the folder field is
//   queued and woken for; the next frame carries it out where a click or
//   typing would be, never inside the call.
// - Events (NotifyWinEvent) come from comparing each snapshot with the one
//   before: focus, name, value and state changes, reorder when the elements
//   change, a system alert when the running-application box appears and when
//   the failure screen shows. The progress bar's value is told at most every
//   250 ms, and at once when the step under it changes.
// - Once the window is destroyed every call returns CO_E_OBJNOTCONNECTED and
//   the object is disconnected from its remote clients.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sys/handles.h"
#include "ui/kit/elements.h"
#include "ui/kit/frame.h"

struct IAccessible;

namespace setup {

// One frame as assistive technology sees it.
struct AccessSnapshot {
  UiElements elements;  // exposed elements only, in reading order
  float scale = 1.0f;   // pixels per point
  bool failure_screen = false;
};

// The elements a screen reader is shown: everything but the drag areas.
AccessSnapshot snapshot_of(const UiElements& elements, float scale, bool failure_screen);

// An event to raise, for the window (child 0) or child `child` (1-based).
struct AccessEvent {
  DWORD event = 0;
  LONG child = 0;
  bool operator==(const AccessEvent&) const = default;
};

// What the event comparison remembers between frames: the progress value it
// last told and when, and whether a newer one waits for its turn.
struct AnnouncedProgress {
  std::string value;
  std::string step;  // the text after the progress bar when it was told
  double at = -1e300;
  bool held_back = false;
};
inline constexpr double PROGRESS_EVENT_INTERVAL = 0.25;  // seconds

// The events that turn `before` into `after` at time `now` (seconds).
std::vector<AccessEvent> events_between(const AccessSnapshot* before, const AccessSnapshot& after, double now,
                                        AnnouncedProgress& progress);

// Shared between the window thread and the object: the latest snapshot and
// the commands waiting for the next frame.
struct AccessState {
  std::mutex lock;
  std::shared_ptr<const AccessSnapshot> snapshot;
  std::vector<ElementCommand> commands;
  bool connected = true;
  HWND hwnd = nullptr;
  std::wstring name;     // the window's title
  RedrawHandle wake;     // thread-safe
};

// The IAccessible of the window's client area, answering from `state`; the
// caller owns one reference.
IAccessible* make_accessible(std::shared_ptr<AccessState> state);

// The window's accessibility, owned by the window thread.
struct WindowAccessibility {
  std::shared_ptr<AccessState> state;
  IAccessible* object = nullptr;  // made on the first WM_GETOBJECT
  // COM, joined on the first WM_GETOBJECT and left with this record, once
  // the window and its message loop are gone (leaving it while the window
  // was being destroyed crashed the thread under Wine).
  std::unique_ptr<ComScope> com;
  std::shared_ptr<const AccessSnapshot> last;  // the previous frame's
  AnnouncedProgress progress;
};

WindowAccessibility make_window_accessibility(HWND hwnd, RedrawHandle wake);

// The answer to WM_GETOBJECT: the object for OBJID_CLIENT, nothing for the
// other object ids (the system's answer stands for those).
std::optional<LRESULT> answer_get_object(WindowAccessibility& access, WPARAM wparam, LPARAM lparam);

// Takes the commands queued since the last frame.
std::vector<ElementCommand> take_commands(WindowAccessibility& access);

// Publishes the frame's elements and raises the events since the last frame.
// Returns the seconds after which a progress value held back is due, so the
// window draws a frame then even when nothing else changes.
std::optional<double> publish_frame(WindowAccessibility& access, const UiElements& elements, float scale,
                                    bool failure_screen, double now);

// The window is going: calls from now on fail, remote clients are cut off.
void disconnect(WindowAccessibility& access);

}  // namespace setup
