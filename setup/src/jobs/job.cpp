#include "jobs/job.h"

#include "base/path.h"
#include "install/install.h"
#include "install/transaction_lock.h"
#include "install/uninstall.h"
#include "jobs/folder_check.h"
#include "jobs/plan.h"
#include "sys/existing_install.h"
#include "sys/folders.h"
#include "sys/product.h"
#include "sys/running_app.h"

namespace setup {

namespace {

// The chosen folder in its normal form, or the failure that refuses it.
// The installed folder, which the window's field shows for an update, is
// taken as it is: an update stays there, whatever the rules now say of it.
Expected<std::optional<std::string>> checked_choice(const InstallAsk& ask, Lang lang) {
  if (!ask.chosen_dir) return std::optional<std::string>();
  const auto installed = find_existing_install();
  if (installed && same_path(*ask.chosen_dir, installed->install_dir)) return ask.chosen_dir;
  FolderCheck checked = check_install_folder(*ask.chosen_dir);
  if (checked.issue != FolderIssue::None) {
    return Status::failure(refused_folder_text(*ask.chosen_dir, checked.issue, lang));
  }
  return std::optional<std::string>(std::move(checked.folder));
}

void log_plan(const InstallPlan& plan, SilentLog& log) {
  log.write({message_text(Msg::Installing, log.lang), " ", plan.request.install_dir});
  if (plan.update) log.write({"installed already in ", plan.request.install_dir, ": updating it there"});
  if (plan.ignored_dir) log.write({"/dir=", *plan.ignored_dir, " ignored: an update stays where it is installed"});
}

Status install_steps(const InstallAsk& ask, ProgressSink& progress, SilentLog& log, Lang lang,
                     const PayloadSource& payload, JobDone& done) {
  const auto chosen = checked_choice(ask, lang);
  if (!chosen.ok()) return chosen.status();
  Expected<Bytes> bytes = payload();
  if (!bytes.ok()) return bytes.status();
  return run_locked([&] {
    const InstallPlan plan = plan_install(find_existing_install(), user_folders(), chosen.value());
    InstallRequest request = plan.request;
    if (ask.desktop_shortcut) request.desktop_shortcut = *ask.desktop_shortcut;
    done.install_dir = request.install_dir;
    log_plan(plan, log);
    // Says why nothing moves for a while, where a window shows it.
    if (!find_running_app(request.install_dir).empty()) progress.report(0.0f, Msg::AppRunning);
    wait_for_app_exit(request.install_dir);
    return run_install(request, progress, [&] { return std::move(bytes); });
  });
}

Expected<JobDone> install_job(const InstallAsk& ask, ProgressSink& progress, SilentLog& log, Lang lang,
                              const PayloadSource& payload) {
  JobDone done;
  const Status installed =
      without_exceptions([&] { return install_steps(ask, progress, log, lang, payload, done); });
  if (!installed.ok()) {
    log.write(Msg::Failed, installed.error());
    return installed;
  }
  log.write(Msg::InstallFinished, PAYLOAD_VERSION);
  return done;
}

Expected<JobDone> uninstall_job(const UninstallAsk& ask, ProgressSink& progress, SilentLog& log) {
  log.write({message_text(Msg::Uninstalling, log.lang), " ", ask.install_dir});
  JobDone done{ask.install_dir, false};
  const Status removed = run_locked([&] {
    return without_exceptions([&] {
      done.nothing_left = !anything_to_uninstall(ask.install_dir);
      if (done.nothing_left) return Status::success();
      wait_for_app_exit(ask.install_dir, RunningScope::FolderOnly);
      return run_uninstall(ask.install_dir, ask.delete_user_data, progress);
    });
  });
  if (!removed.ok()) {
    log.write(Msg::Failed, removed.error());
    return removed;
  }
  log.write(done.nothing_left ? Msg::NotInstalled : Msg::UninstallFinished);
  return done;
}

}  // namespace

Expected<JobDone> run_job(const JobAsk& ask, ProgressSink& progress, SilentLog& log, Lang lang,
                          const PayloadSource& payload) {
  if (const auto* install = std::get_if<InstallAsk>(&ask)) return install_job(*install, progress, log, lang, payload);
  return uninstall_job(std::get<UninstallAsk>(ask), progress, log);
}

}  // namespace setup
