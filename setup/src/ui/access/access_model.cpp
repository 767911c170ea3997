#include "ui/access/access_model.h"

#include <algorithm>
#include <limits>

namespace setup {

namespace {

constexpr std::uint32_t CHILD_ID_BITS = 0x7FFFFFFF;  // child ids are positive 32-bit numbers

ChildId child_id_from(std::uint32_t id) {
  const auto child = static_cast<ChildId>(id & CHILD_ID_BITS);
  return child != WINDOW_CHILD ? child : 1;
}

// Another candidate after `taken`, the same every frame, so that two
// elements of one id (two equal texts) keep theirs in order.
ChildId next_candidate(ChildId taken) {
  constexpr std::uint32_t golden = 2654435761u;
  return child_id_from(static_cast<std::uint32_t>(taken) * golden + 1);
}

bool taken(const std::vector<AccessNode>& nodes, ChildId child) {
  return std::any_of(nodes.begin(), nodes.end(), [child](const AccessNode& n) { return n.child == child; });
}

int index_of(const AccessSnapshot& s, ChildId child) {
  for (std::size_t i = 0; i < s.nodes.size(); ++i) {
    if (s.nodes[i].child == child) return static_cast<int>(i);
  }
  return -1;
}

int index_of_role(const AccessSnapshot& s, ElementRole role) {
  for (std::size_t i = 0; i < s.nodes.size(); ++i) {
    if (s.nodes[i].element.role == role) return static_cast<int>(i);
  }
  return -1;
}

bool same_children(const AccessSnapshot& a, const AccessSnapshot& b) {
  return std::equal(a.nodes.begin(), a.nodes.end(), b.nodes.begin(), b.nodes.end(),
                    [](const AccessNode& x, const AccessNode& y) { return x.child == y.child; });
}

// The text that follows the progress bar: the step being worked on.
std::string step_after_progress(const AccessSnapshot& s, int bar) {
  const auto next = static_cast<std::size_t>(bar) + 1;
  return next < s.nodes.size() && s.nodes[next].element.role == ElementRole::Text ? s.nodes[next].element.name
                                                                                  : std::string();
}

void compare_element(const UiElement& was, const AccessNode& is, std::vector<AccessChange>& changes) {
  constexpr unsigned focus_bit = element_state::Focused;  // told as the focus, not as a state
  const UiElement& e = is.element;
  if (was.name != e.name) changes.push_back({AccessChangeKind::NameChanged, is.child});
  if (was.value != e.value && e.role != ElementRole::ProgressBar) {
    changes.push_back({AccessChangeKind::ValueChanged, is.child});
  }
  if ((was.states & ~focus_bit) != (e.states & ~focus_bit)) changes.push_back({AccessChangeKind::StateChanged, is.child});
  if (was.description != e.description) changes.push_back({AccessChangeKind::DescriptionChanged, is.child});
}

// A new value is told when PROGRESS_EVENT_INTERVAL has passed since the last
// one told, or when the step under the bar has changed.
void compare_progress(const AccessSnapshot& before, const AccessSnapshot& after, double now,
                      AnnouncedProgress& progress, std::vector<AccessChange>& changes) {
  const int bar = index_of_role(after, ElementRole::ProgressBar);
  if (bar < 0) {
    progress.held_back = false;
    return;
  }
  const AccessNode& node = after.nodes[static_cast<std::size_t>(bar)];
  const std::string step = step_after_progress(after, bar);
  if (index_of(before, node.child) < 0) {
    progress = {node.element.value, step, now, false};
  } else if (node.element.value == progress.value) {
    progress.held_back = false;
  } else if (now - progress.at >= PROGRESS_EVENT_INTERVAL || step != progress.step) {
    changes.push_back({AccessChangeKind::ValueChanged, node.child});
    progress = {node.element.value, step, now, false};
  } else {
    progress.held_back = true;
  }
}

// How far `e` lies beyond `f` in the direction (negative: not beyond), and
// how far apart the two are across it (0 where they overlap).
struct Offset {
  float along = -1, across = 0;
};

float gap(float min_a, float max_a, float min_b, float max_b) {
  return std::max({0.0f, min_b - max_a, min_a - max_b});
}

Offset offset_in_direction(const UiElement& f, const UiElement& e, AccessDirection direction) {
  switch (direction) {
    case AccessDirection::Up: return {f.min.y - e.max.y, gap(f.min.x, f.max.x, e.min.x, e.max.x)};
    case AccessDirection::Down: return {e.min.y - f.max.y, gap(f.min.x, f.max.x, e.min.x, e.max.x)};
    case AccessDirection::Left: return {f.min.x - e.max.x, gap(f.min.y, f.max.y, e.min.y, e.max.y)};
    case AccessDirection::Right: return {e.min.x - f.max.x, gap(f.min.y, f.max.y, e.min.y, e.max.y)};
    default: return {};
  }
}

// The index of the element next to `from` in the direction, or -1: the
// nearest of those straight that way (overlapping it across the direction).
// Where none is, the way goes on as reading does, row by row: to the first
// element after it that lies below or to the right, the last before it that
// lies above or to the left. Nearness alone would jump across columns, from
// the form's last check box down to the banner's texts instead of the
// buttons under the form.
int nearest_in_direction(const AccessSnapshot& s, int from, AccessDirection direction) {
  const UiElement& f = s.nodes[static_cast<std::size_t>(from)].element;
  const bool forward = direction == AccessDirection::Down || direction == AccessDirection::Right;
  int best = -1, along_the_reading = -1;
  float best_distance = std::numeric_limits<float>::max();
  for (int i = 0; i < static_cast<int>(s.nodes.size()); ++i) {
    if (i == from) continue;
    const Offset o = offset_in_direction(f, s.nodes[static_cast<std::size_t>(i)].element, direction);
    if (o.along < 0) continue;
    if (o.across == 0 && o.along < best_distance) {
      best = i;
      best_distance = o.along;
    }
    if (forward ? i > from && along_the_reading < 0 : i < from) along_the_reading = i;
  }
  return best >= 0 ? best : along_the_reading;
}

}  // namespace

AccessSnapshot snapshot_of(const UiElements& elements, float scale, std::size_t screen) {
  AccessSnapshot s;
  s.scale = scale;
  s.screen = screen;
  for (const UiElement& e : elements) {
    if (e.role == ElementRole::DragArea) continue;
    ChildId child = child_id_from(e.id);
    while (taken(s.nodes, child)) child = next_candidate(child);
    s.nodes.push_back({child, e});
  }
  return s;
}

const AccessNode* node_of(const AccessSnapshot& snapshot, ChildId child) {
  const int i = child == WINDOW_CHILD ? -1 : index_of(snapshot, child);
  return i < 0 ? nullptr : &snapshot.nodes[static_cast<std::size_t>(i)];
}

const AccessNode* focused_node(const AccessSnapshot& snapshot) {
  for (const AccessNode& n : snapshot.nodes) {
    if (n.element.states & element_state::Focused) return &n;
  }
  return nullptr;
}

bool acts(const UiElement& e) {
  return (e.role == ElementRole::Button || e.role == ElementRole::CheckBox) &&
         !(e.states & element_state::Unavailable);
}

std::vector<AccessChange> changes_between(const AccessSnapshot* before, const AccessSnapshot& after, double now,
                                          AnnouncedProgress& progress) {
  // Before the first frame the window showed nothing, and nobody can have
  // read it: what the first frame shows needs no reorder, nor changes of
  // elements nobody has seen.
  const AccessSnapshot nothing{{}, after.scale, after.screen};
  const AccessSnapshot& was = before ? *before : nothing;
  const bool new_screen = !before || before->screen != after.screen;
  std::vector<AccessChange> changes;
  if (before && !same_children(was, after)) changes.push_back({AccessChangeKind::Reordered, WINDOW_CHILD});
  for (const AccessNode& n : after.nodes) {
    if (const AccessNode* old = node_of(was, n.child)) compare_element(old->element, n, changes);
  }
  compare_progress(was, after, now, progress, changes);
  const AccessNode* focus_was = focused_node(was);
  const AccessNode* focus_is = focused_node(after);
  if (focus_is && (new_screen || !focus_was || focus_was->child != focus_is->child)) {
    changes.push_back({AccessChangeKind::Focused, focus_is->child});
  }
  for (const AccessNode& n : after.nodes) {
    if (n.element.role == ElementRole::Alert && (new_screen || !node_of(was, n.child))) {
      changes.push_back({AccessChangeKind::Alerted, n.child});
    }
  }
  return changes;
}

std::optional<ChildId> navigate(const AccessSnapshot& s, ChildId from, AccessDirection direction) {
  const int count = static_cast<int>(s.nodes.size());
  int to = -1;
  if (from == WINDOW_CHILD) {
    // The window's siblings are the system's to tell.
    if (direction == AccessDirection::FirstChild && count > 0) to = 0;
    if (direction == AccessDirection::LastChild && count > 0) to = count - 1;
  } else if (const int at = index_of(s, from); at >= 0) {
    switch (direction) {
      case AccessDirection::Next: to = at + 1 < count ? at + 1 : -1; break;
      case AccessDirection::Previous: to = at - 1; break;
      case AccessDirection::FirstChild:
      case AccessDirection::LastChild: break;  // the elements have no children
      default: to = nearest_in_direction(s, at, direction); break;
    }
  }
  if (to < 0) return std::nullopt;
  return s.nodes[static_cast<std::size_t>(to)].child;
}

std::optional<ChildId> element_at(const AccessSnapshot& s, ImVec2 p) {
  // The last element built over the point is the one drawn on top (the
  // button inside the running-application box).
  for (auto n = s.nodes.rbegin(); n != s.nodes.rend(); ++n) {
    const UiElement& e = n->element;
    if (p.x >= e.min.x && p.x < e.max.x && p.y >= e.min.y && p.y < e.max.y) return n->child;
  }
  return std::nullopt;
}

}  // namespace setup
