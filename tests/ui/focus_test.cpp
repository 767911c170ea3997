// The tab order and the focus decisions, on plain stop records.
#include "ui/access/focus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace setup {
namespace {

FocusStop stop(ImGuiID id, float x0, float y0, float x1, float y1, FocusRole role = FocusRole::Button) {
  return FocusStop{id, ImVec2(x0, y0), ImVec2(x1, y1), role};
}

std::vector<ImGuiID> ids(const std::vector<FocusStop>& stops) {
  std::vector<ImGuiID> out;
  for (const FocusStop& s : stops) out.push_back(s.id);
  return out;
}

// The install form as the widgets register its stops: the close button
// first, Browse… before the field (the row is laid out right to left), the
// primary button before the secondary one.
std::vector<FocusStop> install_form_in_build_order() {
  return {
      stop(7, 816, 15, 838, 37, FocusRole::Close),
      stop(2, 751, 225, 851, 259),                        // Browse…, 34 high
      stop(1, 323, 226, 741, 258, FocusRole::Field),      // the field, 32 high, centred in the row
      stop(3, 323, 285, 460, 311, FocusRole::CheckBox),
      stop(4, 323, 319, 520, 345, FocusRole::CheckBox),
      stop(6, 708, 466, 838, 500, FocusRole::Primary),
      stop(5, 600, 466, 700, 500, FocusRole::RowButton),
  };
}

TEST(FocusOrder, RowsFromTheTopLeftToRightAndTheCloseButtonLast) {
  EXPECT_EQ(ids(tab_order(install_form_in_build_order())), (std::vector<ImGuiID>{1, 2, 3, 4, 5, 6, 7}));
  // A wrapped check box label two lines high still sits in its own row.
  EXPECT_EQ(ids(tab_order({stop(2, 323, 300, 500, 345, FocusRole::CheckBox), stop(1, 600, 250, 700, 284)})),
            (std::vector<ImGuiID>{1, 2}));
}

TEST(FocusOrder, DefaultIsThePrimaryButtonElseTheOtherRowButton) {
  const std::vector<FocusStop> form = tab_order(install_form_in_build_order());
  EXPECT_EQ(default_focus(form), 6u);
  std::vector<FocusStop> disabled_primary = form;
  std::erase_if(disabled_primary, [](const FocusStop& s) { return s.role == FocusRole::Primary; });
  EXPECT_EQ(default_focus(disabled_primary), 5u);
  EXPECT_EQ(default_focus({stop(7, 816, 15, 838, 37, FocusRole::Close)}), 0u) << "no button row: no default";
}

TEST(FocusOrder, DecisionsForTabShiftTabNewScreensAndLostFocus) {
  const std::vector<FocusStop> order = tab_order(install_form_in_build_order());
  struct Case {
    const char* what;
    ImGuiID current;
    bool screen_changed;
    int tab_steps;
    std::optional<ImGuiID> to;  // nullopt: the focus stays
    bool ring;
  };
  const Case cases[] = {
      {"a new screen focuses its primary button, ring hidden", 0, true, 0, 6, false},
      {"a new screen whose primary button has the focus already", 6, true, 0, std::nullopt, false},
      {"nothing happens without keys", 3, false, 0, std::nullopt, false},
      {"Tab to the next stop", 1, false, 1, 2, true},
      {"Tab from the primary button to the close button", 6, false, 1, 7, true},
      {"Tab from the close button wraps to the field", 7, false, 1, 1, true},
      {"Shift+Tab from the field wraps to the close button", 1, false, -1, 7, true},
      {"Shift+Tab back from Cancel to the second check box", 5, false, -1, 4, true},
      {"two Tabs in one frame", 3, false, 2, 5, true},
      {"a focused stop that is gone hands the focus to the default", 99, false, 0, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<FocusMove> move = decide_focus(order, c.current, c.screen_changed, c.tab_steps);
    if (!c.to) {
      EXPECT_FALSE(move);
      continue;
    }
    ASSERT_TRUE(move);
    EXPECT_EQ(move->to, *c.to);
    EXPECT_EQ(move->show_ring, c.ring);
  }
}

TEST(FocusOrder, TabFromNowhereWithoutADefault) {
  // The running screen's successor without buttons: no stop is focused.
  const std::vector<FocusStop> only_close = {stop(7, 816, 15, 838, 37, FocusRole::Close),
                                             stop(3, 323, 285, 460, 311, FocusRole::CheckBox)};
  const std::vector<FocusStop> order = tab_order(only_close);
  EXPECT_FALSE(decide_focus(order, 0, true, 0)) << "no default, no key: the focus stays";
  ASSERT_TRUE(decide_focus(order, 3, true, 0));
  EXPECT_EQ(decide_focus(order, 3, true, 0)->to, 0u) << "a new screen without buttons takes the focus away";
  ASSERT_TRUE(decide_focus(order, 0, false, 1));
  EXPECT_EQ(decide_focus(order, 0, false, 1)->to, 3u) << "Tab lands on the first stop";
  EXPECT_EQ(decide_focus(order, 0, false, -1)->to, 7u) << "Shift+Tab on the last";
  EXPECT_FALSE(decide_focus({}, 0, false, 1)) << "no stops at all";
}

// The progress screen has no buttons: its bar, which the heading names,
// takes the focus; a button of a screen still comes first.
TEST(FocusOrder, TheProgressBarIsTheDefaultWithoutButtons) {
  const FocusStop progress = stop(9, 323, 150, 838, 160, FocusRole::Progress);
  ASSERT_TRUE(decide_focus({progress}, 0, true, 0));
  EXPECT_EQ(decide_focus({progress}, 0, true, 0)->to, 9u);
  EXPECT_EQ(default_focus({progress, stop(6, 708, 466, 838, 500, FocusRole::RowButton)}), 6u);
}

}  // namespace
}  // namespace setup
