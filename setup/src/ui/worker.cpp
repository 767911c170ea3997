#include "ui/worker.h"

#include <thread>

#include "install/install.h"
#include "install/uninstall.h"

namespace setup {

GuiSink::GuiSink(std::shared_ptr<WorkerState> state_, RedrawHandle redraw_)
    : state(std::move(state_)), redraw(std::move(redraw_)) {}

void GuiSink::report(float progress, Msg step) {
  const std::lock_guard<std::mutex> guard(state->lock);
  state->progress = progress;
  state->step = step;
  if (redraw) redraw();
}

Status run_job_transaction(const WorkerJob& job, ProgressSink& sink) {
  if (job.uninstall) return run_uninstall(job.install_dir, job.delete_user_data, sink);
  return run_install(InstallRequest{job.install_dir, job.desktop_shortcut}, sink);
}

Status start_worker(WorkerJob job, Transaction transaction) {
  return without_exceptions([&] {
    std::thread([job = std::move(job), transaction = std::move(transaction)]() mutable {
      // Whatever the transaction throws becomes its failure: an exception
      // leaving a thread would end the process with no Failure screen.
      Status result = without_exceptions([&] {
        GuiSink sink(job.state, job.redraw);
        return transaction(job, sink);
      });
      (void)without_exceptions([&] {
        {
          const std::lock_guard<std::mutex> guard(job.state->lock);
          job.state->outcome = std::move(result);
        }
        if (job.redraw) job.redraw();
        return Status::success();
      });
    }).detach();
    return Status::success();
  });
}

std::optional<Status> take_outcome(WorkerState& state) {
  const std::lock_guard<std::mutex> guard(state.lock);
  // Moving out of the optional alone would leave it engaged, and a second call would return a
  // moved-from Status.
  return std::exchange(state.outcome, std::nullopt);
}

}  // namespace setup
