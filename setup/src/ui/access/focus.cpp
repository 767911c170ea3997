#include "ui/access/focus.h"

#include <imgui_internal.h>

#include <algorithm>
#include <utility>

namespace setup {

namespace {

float centre_y(const FocusStop& s) { return (s.min.y + s.max.y) / 2; }

const FocusStop* find_stop(const std::vector<FocusStop>& order, ImGuiID id) {
  const auto it = std::find_if(order.begin(), order.end(), [id](const FocusStop& s) { return s.id == id; });
  return it == order.end() ? nullptr : &*it;
}

// Moves ImGui's navigation focus onto the stop; the folder field is made
// active too (in the next frame, the way ImGui activates a field it tabs to).
void move_focus(const FocusStop& stop, bool show_ring) {
  ImGuiContext& g = *GImGui;
  ImGuiWindow* window = ImGui::GetCurrentWindow();
  if (g.ActiveId != 0 && g.ActiveId != stop.id) ImGui::ClearActiveID();
  const bool ring_hidden = g.NavDisableHighlight;
  ImGui::SetFocusID(stop.id, window);
  window->NavRectRel[window->DC.NavLayerCurrent] = ImGui::WindowRectAbsToRel(window, ImRect(stop.min, stop.max));
  if (show_ring) {
    g.NavDisableHighlight = false;
    g.NavDisableMouseHover = true;  // until the pointer moves, as after an arrow key
  } else {
    g.NavDisableHighlight = ring_hidden;
  }
  if (stop.role == FocusRole::Field) {
    g.NavNextActivateId = stop.id;
    g.NavNextActivateFlags = ImGuiActivateFlags_PreferInput;
  }
}

}  // namespace

std::vector<FocusStop> tab_order(std::vector<FocusStop> stops) {
  const auto close = std::stable_partition(stops.begin(), stops.end(),
                                           [](const FocusStop& s) { return s.role != FocusRole::Close; });
  std::stable_sort(stops.begin(), close, [](const FocusStop& a, const FocusStop& b) { return centre_y(a) < centre_y(b); });
  for (auto row = stops.begin(); row != close;) {
    const auto end = std::find_if(row, close, [&](const FocusStop& s) {
      return centre_y(s) < row->min.y || centre_y(s) > row->max.y;
    });
    std::stable_sort(row, end, [](const FocusStop& a, const FocusStop& b) { return a.min.x < b.min.x; });
    row = end;
  }
  return stops;
}

ImGuiID default_focus(const std::vector<FocusStop>& order) {
  for (const FocusRole role : {FocusRole::Primary, FocusRole::RowButton, FocusRole::Progress}) {
    const auto it = std::find_if(order.begin(), order.end(), [role](const FocusStop& s) { return s.role == role; });
    if (it != order.end()) return it->id;
  }
  return 0;
}

std::optional<FocusMove> decide_focus(const std::vector<FocusStop>& order, ImGuiID current, bool screen_changed,
                                      int tab_steps) {
  const bool current_is_stop = find_stop(order, current) != nullptr;
  if (tab_steps == 0 || order.empty()) {
    if (!screen_changed && current_is_stop) return std::nullopt;
    const ImGuiID to = default_focus(order);
    if (to == current) return std::nullopt;
    return FocusMove{to, false};
  }
  const auto n = static_cast<int>(order.size());
  int at = 0;
  if (current_is_stop) {
    const int here = static_cast<int>(find_stop(order, current) - order.data());
    at = ((here + tab_steps) % n + n) % n;
  } else {
    // From nowhere the first Tab lands on the first stop, Shift+Tab on the last.
    at = tab_steps > 0 ? (tab_steps - 1) % n : ((n + tab_steps) % n + n) % n;
  }
  return FocusMove{order[static_cast<std::size_t>(at)].id, true};
}

void request_focus(KeyboardFocus& focus, ImGuiID id) { focus.requested = id; }

bool end_focus_frame(KeyboardFocus& focus, std::size_t screen, int tab_steps) {
  // ImGui takes a bare Alt, pressed and released, to a window's menu layer
  // and takes the keys from the active field on the way. This window has no
  // menu: Alt must leave the focus where it is (Alt+Space is the system's).
  GImGui->NavWindowingToggleLayer = false;
  // ImGui puts the focus on a window's first item the frame after it
  // appears; the window places its focus itself, and that would take it
  // off the screen's default a frame later.
  GImGui->NavInitRequest = false;
  GImGui->NavInitResultId = 0;
  focus.order = tab_order(std::move(focus.building));
  focus.building.clear();
  const bool screen_changed = focus.screen != screen;
  focus.screen = screen;
  const ImGuiID before = focused_control();
  if (const FocusStop* asked = find_stop(focus.order, std::exchange(focus.requested, 0))) {
    if (asked->id != focused_control()) move_focus(*asked, false);
  }
  const std::optional<FocusMove> move = decide_focus(focus.order, focused_control(), screen_changed, tab_steps);
  if (move) {
    if (const FocusStop* stop = find_stop(focus.order, move->to)) {
      move_focus(*stop, move->show_ring);
    } else {
      // A screen without stops: the window itself has the focus.
      ImGui::ClearActiveID();
      GImGui->NavId = 0;
    }
  }
  return focused_control() != before;
}

ImGuiID focused_control() {
  const ImGuiContext& g = *GImGui;
  return g.NavId;
}

void show_focus_ring_for_key() {
  ImGuiContext& g = *GImGui;
  if (g.NavId != 0 && g.ActiveId == 0) g.NavDisableHighlight = false;
}

}  // namespace setup
