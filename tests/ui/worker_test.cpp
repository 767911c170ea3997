#include "ui/screens/worker.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>

namespace setup {
namespace {

TEST(Worker, ReportsProgressThenStoresTheOutcomeAndWakesTheWindow) {
  auto state = std::make_shared<WorkerState>();
  std::atomic<int> redraws{0};
  // Auto-reset: each wake-up is waited for once, so the loop below waits for
  // the outcome instead of spinning through its rounds after the first report.
  HANDLE woken = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  WorkerJob job{"C:\\x", false, false, true, state, [&] {
                  ++redraws;
                  SetEvent(woken);
                }};
  const Status started = start_worker(std::move(job), [](const WorkerJob&, ProgressSink& sink) {
    sink.report(0.05f, Msg::StepCopyingFiles);
    sink.report(0.45f, Msg::StepCreatingShortcuts);
    return Status::failure("disk full");
  });
  ASSERT_TRUE(started.ok());
  std::optional<Status> outcome;
  for (int i = 0; i < 2400 && !outcome; ++i) {  // a minute at most: a bound on a hang, not a speed
    WaitForSingleObject(woken, 25);
    outcome = take_outcome(*state);
  }
  CloseHandle(woken);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->error(), "disk full");
  EXPECT_FALSE(take_outcome(*state)) << "taken once";
  const std::lock_guard<std::mutex> guard(state->lock);
  EXPECT_FLOAT_EQ(state->progress, 0.45f) << "the last report before the failure stays";
  EXPECT_EQ(state->step, Msg::StepCreatingShortcuts);
  EXPECT_GE(redraws.load(), 3) << "each report and the end wake the window";
}

TEST(Worker, TheWindowMayLetGoFirst) {
  auto state = std::make_shared<WorkerState>();
  std::weak_ptr<WorkerState> watch = state;
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  WorkerJob job{"C:\\x", true, false, false, state, [] {}};
  ASSERT_TRUE(start_worker(std::move(job), [&](const WorkerJob&, ProgressSink& sink) {
                WaitForSingleObject(go, INFINITE);
                sink.report(1.0f, Msg::Uninstalling);
                SetEvent(done);
                return Status::success();
              }).ok());
  state.reset();  // the window closed
  EXPECT_FALSE(watch.expired()) << "the worker still holds the record";
  SetEvent(go);
  // The bounds only stop a hang: on a machine swamped by other work a new
  // thread may wait seconds for its first turn, and what is checked here
  // is the order of events, not their speed.
  ASSERT_EQ(WaitForSingleObject(done, 60000), WAIT_OBJECT_0);
  for (int i = 0; i < 6000 && !watch.expired(); ++i) Sleep(10);
  EXPECT_TRUE(watch.expired()) << "freed when the worker let go";
  CloseHandle(go);
  CloseHandle(done);
}

}  // namespace
}  // namespace setup
