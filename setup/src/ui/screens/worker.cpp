#include "ui/screens/worker.h"

#include <thread>


namespace setup {

GuiSink::GuiSink(std::shared_ptr<WorkerState> state_, RedrawHandle redraw_)
    : state(std::move(state_)), redraw(std::move(redraw_)) {}

void GuiSink::report(float progress, Msg step) {
  const std::lock_guard<std::mutex> guard(state->lock);
  state->progress = progress;
  state->step = step;
  if (redraw) redraw();
}

Status run_reported_job(const JobAsk& ask, WorkerState& state, ProgressSink& sink, SilentLog& log, Lang lang) {
  Expected<JobDone> done = run_job(ask, sink, log, lang);
  if (!done.ok()) return done.status();
  const std::lock_guard<std::mutex> guard(state.lock);
  state.install_dir = std::move(done.value().install_dir);
  state.nothing_left = done.value().nothing_left;
  return Status::success();
}

Status run_job_transaction(const WorkerJob& job, ProgressSink& sink) {
  SilentLog no_log(std::nullopt);
  if (job.uninstall) {
    return run_reported_job(UninstallAsk{job.install_dir, job.delete_user_data}, *job.state, sink, no_log, job.lang);
  }
  return run_reported_job(InstallAsk{job.install_dir, job.desktop_shortcut}, *job.state, sink, no_log, job.lang);
}

Status start_job(std::shared_ptr<WorkerState> state, RedrawHandle redraw, Work work) {
  return without_exceptions([&] {
    std::thread([state = std::move(state), redraw = std::move(redraw), work = std::move(work)] {
      // Whatever the work throws becomes its failure: an exception leaving
      // a thread would end the process with no Failure screen.
      Status result = without_exceptions([&] {
        GuiSink sink(state, redraw);
        return work(sink);
      });
      (void)without_exceptions([&] {
        {
          const std::lock_guard<std::mutex> guard(state->lock);
          state->outcome = std::move(result);
        }
        if (redraw) redraw();
        return Status::success();
      });
    }).detach();
    return Status::success();
  });
}

Status start_worker(WorkerJob job, Transaction transaction) {
  return without_exceptions([&] {
    std::shared_ptr<WorkerState> state = job.state;
    RedrawHandle redraw = job.redraw;
    return start_job(std::move(state), std::move(redraw),
                     [job = std::move(job), transaction = std::move(transaction)](ProgressSink& sink) {
                       return transaction(job, sink);
                     });
  });
}

std::optional<Status> take_outcome(WorkerState& state) {
  const std::lock_guard<std::mutex> guard(state.lock);
  return std::exchange(state.outcome, std::nullopt);
}

JobDone job_done(WorkerState& state) {
  const std::lock_guard<std::mutex> guard(state.lock);
  return {state.install_dir, state.nothing_left};
}

}  // namespace setup
