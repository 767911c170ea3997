// The uninstall transaction. First the shortcuts (nobody starts an
// application that is half removed), then the files, then the uninstall
// entry, then the uninstaller's own removal. A failure while deleting files
// leaves the application listed by Windows, so the uninstall can be run
// again from there and finishes the job (items already gone pass silently).
#pragma once

#include <string_view>

#include "base/result.h"
#include "install/progress.h"
#include "sys/pause.h"

namespace setup {

// Nothing is thrown: running out of memory fails with "out of memory".
// Removes the shortcuts, the application and the "exe.new" siblings an
// install broken off left, on request the settings file and the fight
// history folder, the registration (when it belongs to the folder), the
// uninstaller and, if it is empty by then and the first install made it
// (install/folder_ownership.h), the install folder (one that is a link only
// when the folder it leads to is empty). Reports 0.10, 0.30, 0.70 and, on
// success only, 1.0, all as Uninstalling. When the running program is this
// folder's uninstaller its removal is handed to the self-removal protocol,
// so on success the file (and the folder) may still exist until this process
// has ended. Changes the process's current folder to the temporary folder.
// Every pause between attempts goes through `pause`.
Status run_uninstall(std::string_view install_dir, bool delete_user_data, ProgressSink& sink,
                     const Pause& pause = system_pause);

// Whether an uninstall of the folder has anything to remove: a registration
// naming it, the application or the uninstaller in it. Asked under the
// transaction lock, since an uninstall queued behind another one (two
// uninstallers started together) finds the product already gone.
bool anything_to_uninstall(std::string_view install_dir);

}  // namespace setup
