// The running application on the form: the watch that looks for it every
// 1.5 s of input time, the box that offers to close it, and the close that
// runs as a job while the form waits.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

#include "base/path.h"
#include "sys/product.h"
#include "ui/screens_fixture.h"
#include "ui/shell/frame_pacing.h"

namespace setup {
namespace {

using namespace testing_support;

TEST_F(ScreensTest, RunningApplicationBlocksTheInstallUntilClosed) {
  running = {4242, 0};
  open(false);
  frame();
  EXPECT_TRUE(shown("Close the program"));
  key(true);
  EXPECT_TRUE(jobs.empty());
  click("Close the program");
  finish_background_job();
  EXPECT_NE(std::find(log.begin(), log.end(), "close 2 " + join_path(default_dir, APP_EXE)), log.end());
  const auto finds_before = count("find");
  frame();
  EXPECT_GT(count("find"), finds_before) << "checked again at once";
  key(true);
  EXPECT_EQ(jobs.size(), 1u);
}

// The close waits up to 8 s and more for the application: on the worker
// thread, with the form as it was, nothing on it reacting, and no closing.
TEST_F(ScreensTest, ClosingTheApplicationRunsAsAJobWithTheFormDisabled) {
  for (const bool uninstall : {false, true}) {
    SCOPED_TRACE(uninstall ? "uninstall" : "install");
    if (uninstall) facts.uninstall_target = default_dir;
    open(uninstall);
    background.clear();
    log.clear();
    running = {4242};
    frame();
    click("Close the program");
    ASSERT_EQ(background.size(), 1u);
    EXPECT_EQ(count("close"), 0) << "not on the window's thread";
    EXPECT_TRUE(std::holds_alternative<phase::Form>(app.phase));

    EXPECT_TRUE(shown("Close the program")) << "the form stays as it is";
    EXPECT_TRUE(shown("Cancel"));
    EXPECT_FALSE(shown("close")) << "no close button while the job runs";
    EXPECT_FALSE(click("Cancel").close);
    EXPECT_FALSE(key(false, true).close) << "Escape";
    FrameInput close;
    close.close_requested = true;
    EXPECT_TRUE(frame(close).refuse_close) << "Alt+F4";
    click("Close the program");
    EXPECT_EQ(background.size(), 1u) << "one close at a time";
    const bool box_before = uninstall ? app.delete_user_data : app.desktop_shortcut;
    click(uninstall ? "Also delete settings and fight history" : "Desktop shortcut");
    EXPECT_EQ(uninstall ? app.delete_user_data : app.desktop_shortcut, box_before) << "checkboxes do nothing";
    if (!uninstall) {
      click("Browse…");
      EXPECT_EQ(count("pick"), 0);
    }
    FrameInput later;
    later.now = now + 10 * RUNNING_CHECK_INTERVAL;
    const auto finds = count("find");
    frame(later);
    EXPECT_EQ(count("find"), finds) << "no running check while the close job runs";

    finish_background_job();
    EXPECT_EQ(log.back(), "close 1 " + join_path(default_dir, APP_EXE));
    frame();
    EXPECT_EQ(count("find"), finds + 1) << "the end of the job forces a check";
    EXPECT_FALSE(app.closing_app);
    EXPECT_FALSE(shown("Close the program"));
    EXPECT_TRUE(shown("close"));
    EXPECT_TRUE(click("Cancel").close);
  }
}

TEST_F(ScreensTest, CloseJobThatCannotStartRunsOnTheWindowsThread) {
  running = {4242};
  worker_starts = false;
  open(false);
  frame();
  click("Close the program");
  EXPECT_EQ(log.back(), "close 1 " + join_path(default_dir, APP_EXE)) << "waited for in the frame after all";
  const auto finds = count("find");
  frame();
  EXPECT_EQ(count("find"), finds + 1) << "and checked again at once";
  EXPECT_FALSE(shown("Close the program"));
}

TEST_F(ScreensTest, StartWorkLooksAgainAndFindsAJustStartedCopy) {
  open(false);
  frame();
  running = {77};  // started after the last watch check
  key(true);
  EXPECT_TRUE(jobs.empty());
  EXPECT_TRUE(std::holds_alternative<phase::Form>(app.phase));
  EXPECT_TRUE(shown("Close the program"));
}

// The window asleep with the pointer resting on the close button: frames come
// only when a wake-up that some frame asked for is due, kept as the shell
// keeps them. The look at 101.5 s is also the frame the pointer arrives in,
// so the tooltip's nearer wake-up is the one that frame asks for, and the
// tooltip frame half a second later comes between two looks.
TEST_F(ScreensTest, WatchKeepsLookingWhileATooltipWakesTheWindow) {
  open(false);
  FrameInput at;
  at.now = 100.0;
  frame(at);
  ASSERT_EQ(count("find"), 1);
  ImGui::GetIO().MousePos = items["close"].centre();

  WakeUps wake_ups;
  std::vector<double> looks;
  double last = at.now;
  const auto draw_at = [&](double t) {
    frame_seconds = static_cast<float>(std::max(t - last, 0.001));
    last = t;
    at.now = t;
    const auto finds = count("find");
    const WindowRequests requests = frame(at);
    if (count("find") > finds) looks.push_back(t);
    if (requests.redraw_after >= 0) add_wake_up(wake_ups, t + requests.redraw_after);
  };
  draw_at(101.5);  // the pointer's arrival: the frames that follow input
  draw_at(101.5);
  bool tooltip_shown = false;
  for (int frames = 0; frames < 50; ++frames) {
    const std::optional<double> next = next_wake_up(wake_ups);
    if (!next || *next > 105.0) break;
    take_due_wake_ups(wake_ups, *next);
    draw_at(*next);
    tooltip_shown = tooltip_shown || GImGui->HoveredIdTimer >= 0.5f;
  }
  EXPECT_TRUE(tooltip_shown) << "the close button's tooltip woke the window";
  ASSERT_EQ(looks.size(), 3u) << "a look every 1.5 s: at 101.5, 103 and 104.5";
  EXPECT_NEAR(looks[1], 103.0, 0.01);
  EXPECT_NEAR(looks[2], 104.5, 0.01);
}

TEST_F(ScreensTest, WatchChecksEveryOneAndAHalfSecondsOfInputTime) {
  open(false);
  const auto finds = [&] { return std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("find", 0) == 0; }); };
  FrameInput at;
  at.now = 100.0;
  EXPECT_EQ(frame(at).redraw_after, 0) << "the form's focus placed: the next frame draws it";
  EXPECT_EQ(finds(), 1) << "the first frame checks";
  EXPECT_DOUBLE_EQ(frame(at).redraw_after, RUNNING_CHECK_INTERVAL) << "and asks to be woken for the next look";
  EXPECT_EQ(finds(), 1);
  at.now = 101.4;
  frame(at);
  EXPECT_EQ(finds(), 1);
  at.now = 101.5;
  frame(at);
  EXPECT_EQ(finds(), 2);
}

TEST_F(ScreensTest, EditingTheFolderForcesACheck) {
  open(false);
  FrameInput at;
  at.now = 50.0;
  frame(at);
  click("install-folder");
  ImGui::GetIO().AddInputCharacter('x');
  at.now = 50.1;
  frame(at);
  EXPECT_NE(app.install_dir_text, default_dir);
  EXPECT_NE(app.install_dir_text.find('x'), std::string::npos) << "typed into the field";
  const auto finds = count("find");
  at.now = 50.2;
  frame(at);
  EXPECT_EQ(count("find"), finds + 1) << "looked again at once, well inside the interval";
  EXPECT_EQ(log.back(), "find " + app.install_dir_text) << "in the edited folder";
}

}  // namespace
}  // namespace setup
