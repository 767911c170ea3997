// When the window draws: wake-ups asked for by different frames, and the
// messages after which it settles with two frames.
#include "ui/shell/frame_pacing.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

TEST(WakeUps, ANearerWakeUpKeepsTheFartherOne) {
  WakeUps w;
  add_wake_up(w, 11.5);  // the running-application watch, 1.5 s after 10.0
  add_wake_up(w, 10.5);  // a tooltip's delay, asked for later
  EXPECT_EQ(next_wake_up(w), 10.5);
  EXPECT_FALSE(take_due_wake_ups(w, 10.2));
  EXPECT_TRUE(take_due_wake_ups(w, 10.5));
  EXPECT_EQ(next_wake_up(w), 11.5) << "the watch's wake-up survives the tooltip's";
  EXPECT_TRUE(take_due_wake_ups(w, 11.498)) << "a timer that fires a little early";
  EXPECT_FALSE(next_wake_up(w));
}

TEST(WakeUps, TheSameWakeUpAskedForByEveryFrameIsKeptOnce) {
  WakeUps w;
  for (int i = 0; i < 50; ++i) add_wake_up(w, 10.5 + i * 0.00001);
  EXPECT_EQ(w.due.size(), 1u);
}

TEST(InputMessages, MouseKeysAndThePointerLeavingSettleOtherMessagesDoNot) {
  const struct {
    UINT msg;
    bool input;
  } cases[] = {
      {WM_MOUSEMOVE, true}, {WM_LBUTTONDOWN, true}, {WM_LBUTTONUP, true}, {WM_MOUSEWHEEL, true},
      {WM_KEYDOWN, true},   {WM_KEYUP, true},       {WM_CHAR, true},      {WM_SYSKEYDOWN, true},
      {WM_MOUSELEAVE, true}, {WM_TIMER, false},     {WM_PAINT, false},    {WM_APP + 1, false},
      {WM_NCMOUSEMOVE, false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_input_message(c.msg), c.input) << "message 0x" << std::hex << c.msg;
}

}  // namespace
}  // namespace setup
