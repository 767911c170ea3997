// The folder field's caret: where the window tells Windows it is, and its
// blink at the system's rate, which a frame shows by drawing the caret's
// line or not.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <vector>

#include "ui/kit/caret_blink.h"
#include "ui/screens_fixture.h"

namespace setup {
namespace {

using namespace testing_support;

TEST_F(ScreensTest, FocusedFolderFieldAsksForAFrameWhenItsCaretBlinks) {
  open(false);
  frame();
  // Only the running-application watch's next look, about 1.5 s away.
  EXPECT_GT(frame().redraw_after, 1.2) << "no blink while the field is idle";
  press("install-folder");
  const WindowRequests focused = frame();
  EXPECT_GT(focused.redraw_after, 0);
  EXPECT_LE(focused.redraw_after, 1.2) << "the caret changes within one blink period";
}

TEST_F(ScreensTest, FieldCaretBlinksAtTheSystemRateAndOnlyInTheFocusedWindow) {
  const auto vertices = [] {
    int n = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) n += data->CmdLists[l]->VtxBuffer.Size;
    return n;
  };
  // 80 frames of 1/60 s.
  const auto drawn_counts = [&](FrameInput input, WindowRequests* last = nullptr) {
    std::vector<int> counts;
    for (int i = 0; i < 80; ++i) {
      const WindowRequests r = frame(input);
      counts.push_back(vertices());
      if (last) *last = r;
    }
    return counts;
  };
  const auto changes = [](const std::vector<int>& counts) {
    int n = 0;
    for (std::size_t i = 1; i < counts.size(); ++i) n += counts[i] != counts[i - 1];
    return n;
  };
  open(false);
  frame();
  press("install-folder");
  frame();
  FrameInput fast;
  fast.caret_blink_ms = 100;  // six frames on, six off: 13 changes in 80 frames
  WindowRequests last;
  const std::vector<int> blinking = drawn_counts(fast, &last);
  EXPECT_GE(changes(blinking), 12);
  EXPECT_LE(changes(blinking), 14);
  ASSERT_TRUE(last.text_caret);
  const ItemRect field = items["install-folder"];
  EXPECT_GT(last.text_caret->top_left.x, field.min.x);
  EXPECT_LT(last.text_caret->top_left.x, field.max.x);
  EXPECT_GT(last.text_caret->top_left.y, field.min.y);
  EXPECT_LT(last.text_caret->top_left.y + last.text_caret->height, field.max.y);
  EXPECT_GT(last.redraw_after, 0);
  EXPECT_LE(last.redraw_after, 0.12) << "the next change, at the system's rate";

  FrameInput steady;
  steady.caret_blink_ms = CARET_NO_BLINK;
  EXPECT_EQ(changes(drawn_counts(steady)), 0);

  FrameInput unfocused = fast;
  unfocused.window_focused = false;
  const std::vector<int> away = drawn_counts(unfocused, &last);
  EXPECT_EQ(changes(away), 0);
  EXPECT_EQ(away.front(), *std::min_element(blinking.begin(), blinking.end())) << "no caret drawn";
  EXPECT_FALSE(last.text_caret) << "no caret for Windows to follow";
}

}  // namespace
}  // namespace setup
