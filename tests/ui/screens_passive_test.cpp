// /passive: the window without questions, from the job its first frame
// starts to the exit code of a silent run.
#include <gtest/gtest.h>
#include <imgui.h>

#include <mutex>

#include "ui/screens_fixture.h"

namespace setup {
namespace {

using namespace testing_support;

// Drives the passive window frame by frame and checks the phase, the recorded calls and the exit
// code. A test sets its inputs first, then calls open_passive(), and the first frame() either
// queues one job in background or goes straight to Failure. No job work is run: job_ends() writes
// an outcome into the shared state, and the frame it draws at 100.0 s picks that up. Later times
// count from there, so frame_at() can step right up to the moment of closing. The exit codes
// checked are 0 for success, 1 for unfinished or failed, and 2 for nothing to uninstall.
class PassiveTest : public ScreensTest {
 protected:
  void open_passive(bool uninstall_mode = false) {
    window_start.passive = true;
    open(uninstall_mode);
  }
  // The job of the first frame ends with the outcome; returns the requests
  // of the frame that takes it.
  WindowRequests job_ends(Status outcome) {
    EXPECT_EQ(background.size(), 1u);
    // EXPECT_EQ only records a mismatch and goes on, so this return keeps back() from being called
    // on an empty vector.
    if (background.empty()) return {};
    {
      // The inner scope frees the mutex before frame() runs on this same thread; std::mutex is not
      // recursive, so a frame that locked it would hang.
      const std::lock_guard<std::mutex> guard(background.back().state->lock);
      background.back().state->outcome = std::move(outcome);
    }
    FrameInput input;
    input.now = 100.0;
    return frame(input);
  }
  WindowRequests frame_at(double at) {
    FrameInput input;
    input.now = at;
    return frame(input);
  }
};

TEST_F(PassiveTest, StartsTheJobAtOnceWithoutQuestionsAndFinishedClosesAfterTwoSeconds) {
  window_start.install_dir = "E:\\Games\\Velmora DPS Meter";
  facts.plan = plan_install(std::nullopt, UserFolders{}, window_start.install_dir);  // as the window plans it
  open_passive();
  EXPECT_EQ(window_exit_code(app), 1u) << "nothing done yet";
  frame();
  EXPECT_EQ(count("job"), 1) << "the job starts with the first frame";
  EXPECT_EQ(count("find"), 0) << "the job deals with a running application, not the window";
  ASSERT_TRUE(std::holds_alternative<phase::Running>(app.phase));
  EXPECT_EQ(app.plan.request.install_dir, "E:\\Games\\Velmora DPS Meter");
  EXPECT_TRUE(app.plan.folder_chosen);
  EXPECT_TRUE(app.plan.request.desktop_shortcut);
  EXPECT_FALSE(shown("close")) << "no close button while it runs";
  EXPECT_TRUE(frame(FrameInput{.close_requested = true}).refuse_close);

  const WindowRequests taken = job_ends(Status::success());
  ASSERT_TRUE(std::holds_alternative<phase::Finished>(app.phase));
  EXPECT_FALSE(taken.close);
  EXPECT_EQ(taken.redraw_after, 0) << "the focus moved onto Done: the next frame draws it";
  // Still at 100.0, the moment the outcome was taken, so the whole waiting time is left.
  EXPECT_DOUBLE_EQ(frame_at(100.0).redraw_after, PASSIVE_FINISHED_SECONDS) << "a frame comes when the time is up";
  EXPECT_EQ(window_exit_code(app), 0u);
  EXPECT_EQ(count("launch"), 0) << "no /run, no launch";
  EXPECT_FALSE(frame_at(101.0).close);
  // The limit is inclusive: 100.0 + 2 = 102.0, so 101.9 stays open and 102.0 closes.
  EXPECT_FALSE(frame_at(101.9).close);
  EXPECT_TRUE(items.count("Done"));
  EXPECT_FALSE(items.count("Launch")) << "no questions on the Finished screen either";
  EXPECT_TRUE(frame_at(102.0).close);
  EXPECT_EQ(count("job"), 1) << "one job only";
}

TEST_F(PassiveTest, EnterEscapeOrAClickCloseTheFinishedScreenEarly) {
  for (const char* way : {"enter", "escape", "click"}) {
    // Each pass needs empty records, as job_ends() expects exactly one job and the launch count
    // must be 1, not a running total.
    background.clear();
    log.clear();
    window_start.run = true;
    open_passive();
    frame();
    job_ends(Status::success());
    EXPECT_EQ(count("launch"), 1) << "/run starts the application";
    WindowRequests r;
    // Wrapping one side in std::string compares the text; two const char* would compare addresses.
    if (way == std::string("enter")) r = key(true);
    if (way == std::string("escape")) r = key(false, true);
    if (way == std::string("click")) {
      ImGui::GetIO().MousePos = ImVec2(330, 300);
      frame();
      ImGui::GetIO().MouseDown[0] = true;
      // The result is taken while the button is still down, so the press closes the window, not
      // the release.
      r = frame();
      ImGui::GetIO().MouseDown[0] = false;
    }
    EXPECT_TRUE(r.close) << way;
  }
}

TEST_F(PassiveTest, FailureShowsItsCloseButtonForTenSecondsAndExitsOne) {
  open_passive();
  frame();
  job_ends(Status::failure("C:\\x\\velmora-dps-meter.exe: Access is denied. (os error 5)"));
  const auto* failure = std::get_if<phase::Failure>(&app.phase);
  // get_if gives null in any other phase, so the test must stop here before failure is
  // dereferenced.
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->text, "Something went wrong: C:\\x\\velmora-dps-meter.exe: Access is denied. (os error 5)");
  EXPECT_FALSE(frame_at(109.9).close) << "a failure shows for ten seconds";
  // Taken at 100.0, the failure is due to close at 100 + 10 = 110.0.
  EXPECT_TRUE(frame_at(110.0).close) << "and then closes by itself";
  EXPECT_TRUE(items.count("Close"));
  EXPECT_EQ(window_exit_code(app), 1u);
  EXPECT_TRUE(click("Close").close);
}

TEST_F(PassiveTest, UninstallWithNothingInstalledShowsItAndExitsTwo) {
  open_passive(true);
  frame();
  EXPECT_EQ(count("job"), 0);
  const auto* failure = std::get_if<phase::Failure>(&app.phase);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->text, "Velmora DPS Meter is not installed on this computer.");
  EXPECT_EQ(window_exit_code(app), 2u);
  EXPECT_TRUE(key(true).close);
}

TEST_F(PassiveTest, UninstallRunsAtOnceAndEndsWithItsOutcome) {
  facts.uninstall_target = "D:\\Meter Here";
  open_passive(true);
  frame();
  EXPECT_EQ(count("job"), 1);
  job_ends(Status::success());
  EXPECT_TRUE(std::holds_alternative<phase::Finished>(app.phase));
  EXPECT_EQ(window_exit_code(app), 0u);
  EXPECT_EQ(count("launch"), 0);
}

TEST_F(PassiveTest, NoThreadForTheJobIsAFailure) {
  // The job is refused at its start, so the first frame alone must reach Failure, with no
  // job_ends() call.
  worker_starts = false;
  open_passive();
  frame();
  EXPECT_TRUE(std::holds_alternative<phase::Failure>(app.phase));
  EXPECT_EQ(window_exit_code(app), 1u);
}

}  // namespace
}  // namespace setup
