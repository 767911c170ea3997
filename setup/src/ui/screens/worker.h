// The one background thread that runs a job for the window (an install or
// uninstall, or the wait for the application to close), and the small record
// the two threads share.
//
// The window creates a WorkerState, keeps one reference and hands the other
// to the worker with the job; either side may let go first. Every field is
// guarded by the record's mutex, held only for a few field copies. The worker
// wakes the window through the redraw handle, which only posts to the
// window's message loop and never waits for it, so calling it under the lock
// is safe.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.h"
#include "install/progress.h"
#include "text/text.h"
#include "ui/kit/frame.h"

namespace setup {

struct WorkerState {
  std::mutex lock;
  float progress = 0.0f;
  Msg step = Msg::StepCopyingFiles;
  std::optional<Status> outcome;  // set once by the worker at its end
};

struct WorkerJob {
  std::string install_dir;  // already trimmed
  bool uninstall = false;
  bool delete_user_data = false;
  bool desktop_shortcut = true;
  std::shared_ptr<WorkerState> state;
  RedrawHandle redraw;
};

// The sink of the window's transactions: stores each report and wakes the window.
struct GuiSink final : ProgressSink {
  GuiSink(std::shared_ptr<WorkerState> state, RedrawHandle redraw);
  void report(float progress, Msg step) override;

  std::shared_ptr<WorkerState> state;
  RedrawHandle redraw;
};

// What a job does on the worker thread; its result becomes the outcome.
using Work = std::function<Status(ProgressSink&)>;

// Starts one detached thread that runs the work with a GuiSink over the
// state, stores its result as the outcome and requests a redraw; an
// exception of the work is its failure (without_exceptions). Fails with the
// system's error text when the thread cannot be created; the work is not run
// then.
Status start_job(std::shared_ptr<WorkerState> state, RedrawHandle redraw, Work work);

// What the transaction runs; the window's tests replace it.
using Transaction = std::function<Status(const WorkerJob&, ProgressSink&)>;
// The job's install or uninstall, under the transaction lock: while another
// setup's transaction runs, it waits for it (the window shows its progress
// screen meanwhile).
Status run_job_transaction(const WorkerJob& job, ProgressSink& sink);

// start_job with the job's transaction.
Status start_worker(WorkerJob job, Transaction transaction = run_job_transaction);

// The window's side: takes the outcome out of the record, leaving none.
std::optional<Status> take_outcome(WorkerState& state);

}  // namespace setup
