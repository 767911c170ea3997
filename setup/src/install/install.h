// The install transaction: puts the application on the machine. A fresh
// install and an update are the same run: it writes only its own files,
// overwriting them in place, and never deletes or empties anything else in
// the install folder, so the user's settings survive an update.
//
// Order: install folder, application, uninstaller (a copy of the running
// setup program), Start-menu shortcut, desktop shortcut (or its removal),
// uninstall registration. The first failure ends the run; nothing written
// before it is undone, and a later run simply overwrites it.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "install/progress.h"
#include "install/retry.h"

namespace setup {

struct InstallRequest {
  std::string install_dir;  // used verbatim
  bool desktop_shortcut;    // create it, or delete an existing one
};

// Reports (0.05, 0.45, 0.70, 0.90 and, on success only, 1.0) to the sink.
Status run_install(const InstallRequest& request, ProgressSink& sink);

// Writes a whole file through its "exe.new" sibling, then renames that over
// the target, so the target is always either the old file or the complete new
// one. Both steps run under with_retries; when either fails, the sibling is
// removed (a partial one from a full disk would otherwise take its room).
Status write_replacing(std::string_view target, std::span<const std::uint8_t> bytes, const Pause& pause = system_pause);

}  // namespace setup
