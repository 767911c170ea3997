/*
 * Runs an install or uninstall from its first log line to its logged outcome, on the calling
 * thread. The install goes through install_checked_first, where a failed check returns before the
 * wait for the application. Both paths wait for the application before they enter run_locked, and
 * log the outcome after it returns.
 */
#include "unattended.h"

#include "install/transaction_lock.h"
#include "install/uninstall.h"
#include "sys/product.h"
#include "sys/running_app.h"

namespace setup {

namespace {

Status install_checked_first(const InstallPlan& plan, const PayloadSource& payload, ProgressSink& progress) {
  const InstallRequest& request = plan.request;
  if (plan.folder_chosen) {
    if (Status refused = check_chosen_folder(request.install_dir); !refused.ok()) return refused;
  }
  Expected<Bytes> checked = check_before_install(request, payload);
  if (!checked.ok()) return checked.status();
  // Says why nothing moves for a while, where a window shows it.
  if (!find_running_app(request.install_dir).empty()) progress.report(0.0f, Msg::AppRunning);
  wait_for_app_exit(request.install_dir);
  // The callback moves out the bytes that passed the check above, so run_install gets those same
  // bytes; it can supply them just once.
  return run_locked([&] { return run_install(request, progress, [&] { return std::move(checked); }); });
}

}  // namespace

Status run_unattended_install(const InstallPlan& plan, const PayloadSource& payload, ProgressSink& progress,
                              SilentLog& log) {
  log.write({message_text(Msg::Installing, log.lang), " ", plan.request.install_dir});
  if (plan.ignored_dir) log.write({"/dir=", *plan.ignored_dir, " ignored: an update stays where it is installed"});
  const Status installed = install_checked_first(plan, payload, progress);
  if (installed.ok()) {
    log.write(Msg::InstallFinished, PAYLOAD_VERSION);
  } else {
    log.write(Msg::Failed, installed.error());
  }
  return installed;
}

Expected<UninstallEnd> run_unattended_uninstall(const std::string& target, ProgressSink& progress, SilentLog& log) {
  log.write({message_text(Msg::Uninstalling, log.lang), " ", target});
  wait_for_app_exit(target, RunningScope::FolderOnly);
  // A success Status alone cannot tell a removal from finding nothing, so this flag carries the
  // difference out of the lock.
  bool nothing_left = false;
  // Without questions the user's settings and fight history always stay.
  const Status removed = run_locked([&] {
    // If anything_to_uninstall throws, nothing_left stays false and the exception comes back as a
    // failed Status, logged as Failed and not as NotInstalled.
    return without_exceptions([&] {
      nothing_left = !anything_to_uninstall(target);
      return nothing_left ? Status::success() : run_uninstall(target, false, progress);
    });
  });
  if (!removed.ok()) {
    log.write(Msg::Failed, removed.error());
    return removed;
  }
  if (nothing_left) {
    log.write(Msg::NotInstalled);
    return UninstallEnd::NothingLeft;
  }
  log.write(Msg::UninstallFinished);
  return UninstallEnd::Removed;
}

}  // namespace setup
