// The install and the uninstall that run without questions: the silent
// modes (/S) and the window's /passive mode run the same steps, with the same
// log lines and outcomes.
//
// A running application is dealt with as late as possible: whatever can
// refuse the install without writing anything (a folder given on the command
// line that is not usable, a relative folder, a damaged payload) refuses it
// first, so a setup that cannot install leaves the player's running meter
// alone. Then the application gets about ten seconds to exit by itself and
// is closed, and the transaction runs under the transaction lock.
#pragma once

#include <string>

#include "base/result.h"
#include "install/install.h"
#include "install/payload.h"
#include "install/progress.h"
#include "silent_log.h"

namespace setup {

// Logs "<Installing> <folder>" (and that a chosen folder was ignored by an
// update), runs the install with the progress sink and logs its outcome as
// the window shows it. The exit code's line is the caller's.
Status run_unattended_install(const InstallPlan& plan, const PayloadSource& payload, ProgressSink& progress,
                              SilentLog& log);

// The same for the uninstall of the target folder, keeping the user's
// settings and fight history. An uninstall queued behind another one of the
// same folder (two uninstallers started together) finds nothing left under
// the transaction lock: it changes nothing, logs "not installed" and ends as
// NothingLeft, as a second run after the first would.
enum class UninstallEnd { Removed, NothingLeft };
Expected<UninstallEnd> run_unattended_uninstall(const std::string& target, ProgressSink& progress, SilentLog& log);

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
