// What assistive technology is told of the window, as plain data: each
// frame's exposed elements under child ids of their own, the changes from
// one frame to the next in kinds that belong to no platform, the neighbours
// of an element and the element under a point. Nothing here calls the
// system; the translator (ui/access/accessibility.h) turns it into answers
// and events of one.
//
// What it promises:
// - An element's child id is its own, made from its id (UiElement::id), not
//   from where it stands: the same in every frame that shows the element,
//   never 0 (the window's), never another element's in the same frame. An
//   element that goes takes its id with it, so a change told for one frame
//   names nothing else when a client reads it after the next.
// - Elements of one id (the same words twice) take their child ids in
//   reading order: the first the id's own, each further one the next of a
//   fixed sequence, the same every frame. When one of them goes, those after
//   it move up a place in the sequence: the one left of two takes the first's
//   child id. They read the same, so an event told for the one that went and
//   read back as the other still says what was shown.
// - The changes from no frame at all are those of a window that appeared
//   showing the first one: its focus and its alerts.
// - A new screen (the frame's `screen` differs) tells its focus, also on an
//   element whose id the last screen had, and its alerts.
// - An alert (the running-application box, a screen's result) is told when
//   it appears; a description when it appears, changes or goes.
// - The progress bar's value is told at most every PROGRESS_EVENT_INTERVAL,
//   and at once when the step under it changes; not when the bar appears,
//   where its focus tells it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/elements.h"

namespace setup {

using ChildId = std::int32_t;
inline constexpr ChildId WINDOW_CHILD = 0;

struct AccessNode {
  ChildId child = 0;
  UiElement element;
};

// One frame as assistive technology sees it.
struct AccessSnapshot {
  std::vector<AccessNode> nodes;  // the exposed elements, in reading order
  float scale = 1.0f;             // pixels per point
  std::size_t screen = 0;         // which screen the frame shows
};

// The elements a screen reader is shown (everything but the drag areas),
// each under its child id.
AccessSnapshot snapshot_of(const UiElements& elements, float scale, std::size_t screen);

// The node of the child, or null when the snapshot has none of that id.
const AccessNode* node_of(const AccessSnapshot& snapshot, ChildId child);
// The node with the keyboard focus, or null.
const AccessNode* focused_node(const AccessSnapshot& snapshot);
// Whether the element has a default action now (an available button or check box).
bool acts(const UiElement& element);

enum class AccessChangeKind : std::uint8_t { Reordered, Focused, NameChanged, ValueChanged, StateChanged,
                                             DescriptionChanged, Alerted };
struct AccessChange {
  AccessChangeKind kind = AccessChangeKind::Reordered;
  ChildId child = WINDOW_CHILD;
  bool operator==(const AccessChange&) const = default;
};

// What the comparison remembers between frames: the progress value it last
// told and when, and whether a newer one waits for its turn.
struct AnnouncedProgress {
  std::string value;
  std::string step;  // the text after the progress bar when it was told
  double at = -1e300;
  bool held_back = false;
};
inline constexpr double PROGRESS_EVENT_INTERVAL = 0.25;  // seconds

// The changes that turn `before` (null: no frame yet) into `after` at time
// `now` (seconds): the reorder first, then each element's own, then the
// focus, then the alerts.
std::vector<AccessChange> changes_between(const AccessSnapshot* before, const AccessSnapshot& after, double now,
                                          AnnouncedProgress& progress);

enum class AccessDirection : std::uint8_t { Up, Down, Left, Right, Next, Previous, FirstChild, LastChild };
// The child that lies in the direction from `from` (WINDOW_CHILD for the
// first and last child), or nothing. Up, down, left and right go to the
// nearest element straight that way, and where none is, on as reading goes.
std::optional<ChildId> navigate(const AccessSnapshot& snapshot, ChildId from, AccessDirection direction);

// The element drawn on top at the point (in points), or nothing.
std::optional<ChildId> element_at(const AccessSnapshot& snapshot, ImVec2 point);

}  // namespace setup
