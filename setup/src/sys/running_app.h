// Finding, closing and starting the installed application.
//
// The application and the setup program meet only through two named kernel
// objects: the application holds INSTANCE_MUTEX while it runs and exits when
// QUIT_EVENT is set. This module only opens them, never creates them.
//
// A running list holds process ids in snapshot order; an entry 0 stands for
// a copy that runs (its mutex exists) but none of whose processes could be
// identified, for example one started from another folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sys/pause.h"

namespace setup {

using RunningList = std::vector<std::uint32_t>;

// Ids of all other processes whose image is that file: the same path text,
// or the same file by identity (volume and file id) under another name of
// it (a mapped or subst drive, a junction, an 8.3 name). The listed file
// name is compared first with the file's long and short names, so only
// candidates are opened.
RunningList processes_with_image(std::string_view exe_path);
// True when INSTANCE_MUTEX exists, also when it exists but may not be opened.
bool instance_mutex_exists();
// Which copies count: an install replaces the application wherever the user
// started it from, so any running copy counts (AnyCopy, with entry 0 for one
// that cannot be identified). An uninstall removes one folder, and a copy of
// the uninstaller may run from a backup folder while the registered
// installation runs elsewhere: only processes started from the folder count
// (FolderOnly, never entry 0).
enum class RunningScope { AnyCopy, FolderOnly };

// The running list for install_dir\APP_EXE; non-empty means it runs.
RunningList find_running_app(std::string_view install_dir, RunningScope scope = RunningScope::AnyCopy);
// Sets QUIT_EVENT if it exists.
void signal_quit();

// Asks the application to exit and waits up to 8 s for it to release its
// mutex. Then, for each listed process that is still the application found
// at app_path (judged as processes_with_image does, on the very handle used
// to end it, so a reused process id is never touched): if the mutex went
// away it gets up to 5 s more to finish exiting by itself (it may still be
// writing its settings); otherwise, or if it has not ended by then, it is
// terminated with exit code 1 and waited for up to 5 s. Entries 0 are asked
// to quit but never terminated.
void close_running_app(const RunningList& running, std::string_view app_path, const Pause& pause = system_pause);
// For the silent modes: gives a running copy (of the scope) about 10 s to
// exit without being asked, then closes it as above. When none of the scope
// runs by then, nothing is asked to quit.
void wait_for_app_exit(std::string_view install_dir, RunningScope scope = RunningScope::AnyCopy,
                       const Pause& pause = system_pause);
// Starts install_dir\APP_EXE with no arguments in install_dir; a failure is
// ignored.
void launch_app(std::string_view install_dir);

}  // namespace setup
