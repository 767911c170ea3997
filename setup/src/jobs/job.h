// The one job every front end runs: the window's worker, /passive and /S.
//
// An install runs in this order:
// 1. the checks that refuse it before anything is written: a chosen folder
//    (jobs/folder_check.h; refused, the job fails with the reason), and the
//    payload, which must inflate to the application's length and CRC;
// 2. the transaction lock (install/transaction_lock.h), waited for;
// 3. the plan (jobs/plan.h), from what is installed now: the setup that
//    gets the lock second finds the first one's installation and updates
//    it where it is, so two setups started together leave one installation;
// 4. a running application gets about ten seconds to exit and is closed,
//    so a setup that cannot install leaves the player's meter alone;
// 5. the install transaction; the lock is released after it.
// An uninstall takes the lock, finds whether anything is left to remove (an
// uninstall queued behind another one of the same folder finds nothing,
// changes nothing and ends as nothing_left, as a second run after the first
// would), closes the application run from the folder and runs the uninstall
// transaction, keeping the user's data unless asked.
//
// The log (silent_log.h; a log without a path writes nothing) gets the
// folder, whether an update ignored a chosen folder, and the outcome as the
// window shows it; its exit-code line is the caller's. Nothing is thrown.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "base/result.h"
#include "install/payload.h"
#include "install/progress.h"
#include "silent_log.h"
#include "text/text.h"

namespace setup {

struct InstallAsk {
  std::optional<std::string> chosen_dir;  // the folder of a first install as given; nothing: the default one
  std::optional<bool> desktop_shortcut;   // nothing: an update keeps the user's, a first install makes one
};
struct UninstallAsk {
  std::string install_dir;
  bool delete_user_data = false;
};
using JobAsk = std::variant<InstallAsk, UninstallAsk>;

struct JobDone {
  std::string install_dir;    // the folder the job really used
  bool nothing_left = false;  // the uninstall found nothing to remove
};

// Runs the job; texts of a refusal are in `lang`.
Expected<JobDone> run_job(const JobAsk& ask, ProgressSink& progress, SilentLog& log, Lang lang,
                          const PayloadSource& payload = inflate_payload);

// Hands every report to both sinks: the window's progress and the log.
struct BothSinks final : ProgressSink {
  BothSinks(ProgressSink& a, ProgressSink& b) : first(a), second(b) {}
  void report(float progress, Msg step) override {
    first.report(progress, step);
    second.report(progress, step);
  }
  ProgressSink& first;
  ProgressSink& second;
};

}  // namespace setup
