// The window's keys: Enter, Escape, Tab and Shift+Tab, Space on what has
// the focus, the focus each screen starts with; and the drag areas, which
// move the window and never take the focus.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "ui/screens_fixture.h"

namespace setup {
namespace {

using namespace testing_support;

TEST_F(ScreensTest, CloseButtonAndCancelClose) {
  open(false);
  EXPECT_TRUE(click("close").close);
  EXPECT_TRUE(click("Cancel").close);
  EXPECT_TRUE(key(false, true).close) << "Escape on the form";
}

TEST_F(ScreensTest, EscapeClosesTheFinishedScreenThatHasALaunchButton) {
  open(false);
  app.launch_after_install = false;
  key(true);
  finish_job(Status::success());
  frame();
  EXPECT_TRUE(key(false, true).close);
}

// Enter presses the button that has the keyboard focus (the arrow keys put
// it there, with the focus ring); with the focus elsewhere or nowhere it
// presses the primary button.
TEST_F(ScreensTest, EnterPressesTheFocusedButtonElseThePrimaryOne) {
  struct Case {
    const char* focus;  // an item's label, or "" for none
    bool installs, closes, picks;
  };
  const Case cases[] = {
      {"", true, false, false},       {"Install", true, false, false},         {"Cancel", false, true, false},
      {"Browse\u2026", false, false, true}, {"Desktop shortcut", true, false, false}, {"close", false, true, false},
  };
  ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;  // as in the window
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focus);
    log.clear();
    open(false);
    frame();
    frame();
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = ImGui::FindWindowByName("setup");
    g.NavWindow = window;
    g.NavId = *c.focus ? window->GetID(c.focus) : 0;
    g.NavDisableHighlight = false;
    const WindowRequests requests = key(true);
    frame();
    bool started = false, opened_picker = false;
    for (const std::string& entry : log) {
      started = started || entry.rfind("start ", 0) == 0;
      opened_picker = opened_picker || entry.rfind("pick ", 0) == 0;
    }
    EXPECT_EQ(started, c.installs);
    EXPECT_EQ(requests.close, c.closes);
    EXPECT_EQ(opened_picker, c.picks);
    EXPECT_TRUE(app.desktop_shortcut) << "Enter toggled the check box";
    g.NavId = 0;
  }
}

TEST_F(ScreensTest, DragOnBannerOrTitleStripStartsAMoveOnceAndAClickDoesNot) {
  open(false);
  for (const char* area : {"hero-drag", "title-strip"}) {
    SCOPED_TRACE(area);
    frame();
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = items[area].centre();
    frame();
    io.MouseDown[0] = true;
    EXPECT_FALSE(frame().start_move) << "pressed, not moved";
    io.MousePos.x += 20;
    EXPECT_TRUE(frame().start_move) << "the drag starts";
    io.MousePos.x += 20;
    EXPECT_FALSE(frame().start_move) << "requested only once";
    io.MouseDown[0] = false;
    frame();
    EXPECT_FALSE(click(area).start_move) << "a click without movement";
  }
}

// The keyboard alone: Tab and Shift+Tab, the focus a screen starts with,
// Space on what has the focus. The labels are the items' ids, as the
// widgets make them.
class KeyboardFocusTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;  // as in the window
    io.KeyMap[ImGuiKey_Space] = SPACE;
  }

  // The label of the focused control ("" for none or one not listed).
  std::string focused() {
    ImGuiWindow* window = ImGui::FindWindowByName("setup");
    for (const char* label : {"##install-folder", "Browse\u2026", "Desktop shortcut", "Launch after installation",
                              "Close the program", "Cancel", "Install", "close", "Launch", "Done", "Close",
                              "hero-drag", "title-strip"}) {
      if (window && focused_control() == window->GetID(label)) return label;
    }
    return "";
  }
  bool ring_shown() const { return !GImGui->NavDisableHighlight; }

  void tab(int steps) {
    FrameInput input;
    input.tab_steps = steps;
    frame(input);
    frame();  // the focus moved at the end of the last frame: this one draws it
  }

  void space() {
    ImGuiIO& io = ImGui::GetIO();
    show_focus_ring_for_key();  // as the window does on the key's message
    io.KeysDown[SPACE] = true;
    frame();
    io.KeysDown[SPACE] = false;
    frame();
  }

  static constexpr int SPACE = 32;
};

TEST_F(KeyboardFocusTest, TabVisitsEveryControlInVisualOrderAndShiftTabGoesBack) {
  running = {4242};  // the running-application box adds its button; Install is disabled and skipped
  open(false);
  frame();
  frame();
  ASSERT_EQ(focused(), "Cancel") << "with Install disabled the screen starts on the button beside it";
  tab(1);
  ASSERT_EQ(focused(), "close");
  const std::vector<std::string> order = {"##install-folder", "Browse\u2026", "Desktop shortcut",
                                          "Launch after installation", "Close the program", "Cancel", "close"};
  std::vector<std::string> forward, backward;
  for (std::size_t i = 0; i < order.size(); ++i) {
    tab(1);  // from the close button the first Tab wraps around to the field
    forward.push_back(focused());
    EXPECT_TRUE(ring_shown()) << forward.back();
  }
  EXPECT_EQ(forward, order);
  for (std::size_t i = 0; i < order.size(); ++i) {
    tab(-1);
    backward.push_back(focused());
  }
  const std::vector<std::string> back_order = {"Cancel", "Close the program", "Launch after installation",
                                               "Desktop shortcut", "Browse\u2026", "##install-folder", "close"};
  EXPECT_EQ(backward, back_order);
}

TEST_F(KeyboardFocusTest, TheFieldTakesTheKeysWhenTabbedToAndLetsGoWhenTabbedFrom) {
  open(false);
  frame();
  frame();
  tab(1);
  EXPECT_EQ(focused(), "close") << "Tab from the primary button, the last of its row";
  tab(1);
  ImGuiWindow* window = ImGui::FindWindowByName("setup");
  const ImGuiID field = window->GetID("##install-folder");
  EXPECT_EQ(GImGui->ActiveId, field) << "typing goes into the field";
  ImGuiIO& io = ImGui::GetIO();
  io.KeyAlt = true;  // a bare Alt, down and up: the window has no menu to go to
  frame();
  io.KeyAlt = false;
  frame();
  frame();
  EXPECT_EQ(GImGui->ActiveId, field) << "a bare Alt took the keys from the field";
  tab(1);
  EXPECT_EQ(focused(), "Browse\u2026");
  EXPECT_NE(GImGui->ActiveId, field);
  EXPECT_EQ(app.install_dir_text, default_dir) << "tabbing through changed nothing";
}

TEST_F(KeyboardFocusTest, EachScreenStartsOnItsPrimaryButtonWithTheRingHidden) {
  open(false);
  frame();
  frame();
  EXPECT_EQ(focused(), "Install");
  EXPECT_FALSE(ring_shown()) << "a mouse user sees no ring";
  click("Launch after installation");  // no automatic launch: Finished offers Launch
  EXPECT_EQ(focused(), "Launch after installation") << "a click moves the focus";
  space();  // Space presses the focused control, the check box
  EXPECT_TRUE(app.launch_after_install);
  space();
  EXPECT_FALSE(app.launch_after_install);
  key(true);
  frame();
  EXPECT_EQ(focused(), "") << "the progress screen has no control";
  finish_job(Status::success());
  frame();
  frame();
  EXPECT_EQ(focused(), "Launch");
  EXPECT_TRUE(ring_shown()) << "the ring stays shown after keyboard use";

  log.clear();
  open(true);  // nothing to uninstall: the failure screen's only button
  frame();
  frame();
  EXPECT_EQ(focused(), "Close");
}

TEST_F(KeyboardFocusTest, SpacePressesTheButtonAScreenFocusedWithoutTheRing) {
  open(false);
  frame();
  frame();
  ASSERT_FALSE(ring_shown());
  space();
  ASSERT_EQ(jobs.size(), 1u) << "Space pressed Install";
}

TEST_F(KeyboardFocusTest, AskedFocusMovesAtTheEndOfTheNextFrameOntoStopsOnly) {
  open(false);
  frame();
  frame();
  ImGuiWindow* window = ImGui::FindWindowByName("setup");
  request_focus(app.focus, window->GetID("Desktop shortcut"));
  EXPECT_EQ(focused(), "Install") << "not inside the call";
  frame();
  EXPECT_EQ(focused(), "Desktop shortcut");
  EXPECT_FALSE(ring_shown());
  request_focus(app.focus, window->GetID("hero-drag"));
  frame();
  EXPECT_EQ(focused(), "Desktop shortcut") << "the banner is no stop";
  tab(1);
  EXPECT_EQ(focused(), "Launch after installation") << "Tab goes on from there";
}

TEST_F(KeyboardFocusTest, DragAreasNeverTakeTheFocus) {
  open(false);
  frame();
  frame();
  for (const char* area : {"hero-drag", "title-strip"}) {
    click(area);
    EXPECT_EQ(focused(), "Install") << area;
  }
  for (int i = 0; i < 12; ++i) {
    tab(1);
    EXPECT_NE(focused(), "hero-drag");
    EXPECT_NE(focused(), "title-strip");
    EXPECT_NE(focused(), "");
  }
}

}  // namespace
}  // namespace setup
