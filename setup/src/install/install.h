// The install transaction: puts the application on the machine. A fresh
// install and an update are the same run: it writes only its own files,
// overwriting them in place, and never deletes or empties anything else in
// the install folder, so the user's settings survive an update.
//
// The install folder must be an absolute path: a relative one would write
// into whatever the process's current folder is. It is refused before
// anything is written, with the path error text of the folder.
//
// Order: install folder (and whether this install made it,
// install/folder_ownership.h), application, uninstaller (a copy of the
// running setup program), Start-menu shortcut, desktop shortcut (or its
// removal), each read back, uninstall registration. The first failure ends the run; nothing written
// before it is undone, and a later run simply overwrites it.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "sys/folders.h"
#include "install/payload.h"
#include "install/progress.h"
#include "install/retry.h"

namespace setup {

struct InstallRequest {
  std::string install_dir;  // used verbatim
  bool desktop_shortcut;    // create it, or delete an existing one
};

// Nothing is thrown: running out of memory fails with "out of memory".
// Reports (0.05, 0.45, 0.70, 0.90 and, on success only, 1.0) to the sink.
// The application's bytes come from the payload source after the first
// report; a failure there ends the run before anything is written.
// Every pause between attempts goes through `pause`.
Status run_install(const InstallRequest& request, ProgressSink& sink, const PayloadSource& payload = inflate_payload,
                   const Pause& pause = system_pause);

// Writes a whole file through its "exe.new" sibling, then renames that over
// the target, so the target is always either the old file or the complete new
// one. Both steps run under with_retries: each write attempt deletes what is
// at the sibling's name (delete_own_file: a leftover, or a link, never its
// target) and makes the sibling as a new file; each rename attempt clears
// the attributes that would block it on the target. A failed write or rename removes the sibling, so a partial
// file never stays behind (after a full disk it would keep the disk full).
Status write_replacing(std::string_view target, std::span<const std::uint8_t> bytes, const Pause& pause = system_pause);
// The same for a copy of the file at source, read in pieces rather than held
// in memory. A source that does not exist fails at once with its path error
// text; nothing is written then.
Status copy_replacing(std::string_view target, std::string_view source, const Pause& pause = system_pause);

}  // namespace setup
