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
#include "jobs/job.h"
#include "text/text.h"
#include "ui/kit/frame.h"

namespace setup {

struct WorkerState {
  std::mutex lock;
  float progress = 0.0f;
  Msg step = Msg::StepCopyingFiles;
  std::optional<Status> outcome;  // set once by the worker at its end
  // Set by a job (jobs/job.h) with its outcome: the folder it really used,
  // and whether an uninstall found nothing left to remove.
  std::string install_dir;
  bool nothing_left = false;
};

// What the window asks of its job: an install into the field's folder (a
// first install's; under the lock an installed application is updated
// where it is) with the window's choices, or the uninstall of the target.
struct WorkerJob {
  std::string install_dir;  // already trimmed
  bool uninstall = false;
  bool delete_user_data = false;
  bool desktop_shortcut = true;
  std::shared_ptr<WorkerState> state;
  RedrawHandle redraw;
  Lang lang = Lang::En;  // of a refusal's text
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
// The job (jobs/job.h) of what the window asks: its checks, the plan under
// the transaction lock (while another setup's transaction runs, it waits
// for it; the window shows its progress screen meanwhile), closing the
// application, the transaction. What it did goes into the job's state.
Status run_job_transaction(const WorkerJob& job, ProgressSink& sink);
// run_job, and what it did stored in the state for the window.
Status run_reported_job(const JobAsk& ask, WorkerState& state, ProgressSink& sink, SilentLog& log, Lang lang);

// start_job with the job's transaction.
Status start_worker(WorkerJob job, Transaction transaction = run_job_transaction);

// The window's side: takes the outcome out of the record, leaving none.
std::optional<Status> take_outcome(WorkerState& state);
// What the job did (after its outcome): the folder it used, and whether it
// found nothing to remove.
JobDone job_done(WorkerState& state);

}  // namespace setup
