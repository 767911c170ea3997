// The window made readable to screen readers through Microsoft Active
// Accessibility: a thin translator of the model (ui/access/access_model.h)
// into the answers and events of MSAA. The window is painted by the
// program, so it has no native controls for a screen reader to find; it
// answers WM_GETOBJECT for its client area with an IAccessible of its own.
//
// What it promises:
// - The object answers only from the snapshot the window thread publishes
//   after each frame, never from the live window state, so an answer is
//   never half of one frame and half of the next, also while the window
//   thread is inside a modal loop (a window move, the folder picker).
// - The window is a dialog named by its title; its children are the
//   snapshot's elements in reading order under their own child ids, which
//   AccessibleChildren finds through the object's IEnumVARIANT. Locations
//   are screen pixels: the element's points times the window's DPI scale,
//   from the client area's screen position at the time of the call.
// - A default action, a focus request or a new value for the folder field is
//   queued and woken for; the next frame carries it out where a click or
//   typing would be, never inside the call.
// - Each frame's changes are raised with NotifyWinEvent after its snapshot
//   is published, outside every lock, so a client reading an event back
//   finds the frame it was raised for or a later one.
// - Once the window is destroyed every call returns CO_E_OBJNOTCONNECTED, the
//   object is disconnected from its remote clients, and a WM_GETOBJECT is
//   answered no more.
#pragma once

#include <windows.h>

#include <oleacc.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sys/handles.h"
#include "ui/access/access_model.h"
#include "ui/kit/elements.h"
#include "ui/kit/frame.h"

namespace setup {

// The WinEvent that tells a kind of change.
DWORD win_event_of(AccessChangeKind kind);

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

// The IAccessible of the window's client area, answering from `state`.
ComPtr<IAccessible> make_accessible(std::shared_ptr<AccessState> state);

// The window's accessibility, owned by the window thread; moved, never
// copied (the object has one owner, which releases it once).
struct WindowAccessibility {
  std::shared_ptr<AccessState> state;
  // COM, joined on the first WM_GETOBJECT and left with this record, once
  // the window and its message loop are gone (leaving it while the window
  // was being destroyed crashed the thread under Wine). Declared before the
  // object, so the object is released before COM is left.
  std::unique_ptr<ComScope> com;
  ComPtr<IAccessible> object;  // made on the first WM_GETOBJECT
  std::shared_ptr<const AccessSnapshot> last;  // the previous frame's
  AnnouncedProgress progress;
};

WindowAccessibility make_window_accessibility(HWND hwnd, RedrawHandle wake);

// The answer to WM_GETOBJECT: the object for OBJID_CLIENT, nothing for the
// other object ids (the system's answer stands for those).
std::optional<LRESULT> answer_get_object(WindowAccessibility& access, WPARAM wparam, LPARAM lparam);

// Takes the commands queued since the last frame.
std::vector<ElementCommand> take_commands(WindowAccessibility& access);

// Publishes the frame's elements (`screen`: which screen they are, see
// AccessSnapshot) and raises the changes since the last frame. Returns the
// seconds after which a progress value held back is due, so the window
// draws a frame then even when nothing else changes.
std::optional<double> publish_frame(WindowAccessibility& access, const UiElements& elements, float scale,
                                    std::size_t screen, double now);

// The window is going: calls from now on fail, remote clients are cut off.
// Safe to call again.
void disconnect(WindowAccessibility& access);

}  // namespace setup
