// How the uninstaller removes its own file, which Windows keeps locked while
// it runs, and with it the install folder.
//
// The sending side moves the running uninstaller into the temporary folder
// (a running executable may be renamed, on the same volume). Where that is
// impossible it starts a copy of itself from the temporary folder as
//   <copy> /_cleanup <install folder> /_wait <own process id>
// which waits for this process to end, then deletes the uninstaller and the
// folder if it is empty. Copies left in the temporary folder are deleted by
// the sweep that every normal start runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace setup {

inline constexpr std::uint32_t CLEANUP_WAIT_MS = 30000;

// temp folder \ TEMP_COPY_PREFIX <pid> .exe
std::string temp_copy_path(std::uint32_t pid);

// Called only when the running program is install_dir's uninstaller, after
// everything else of the uninstall. Fails with "<temporary copy>: <error>",
// also when the temporary folder is unknown and the copy's path would be
// relative (nothing is moved then).
Status hand_off_self_removal(std::string_view install_dir);

// The clean-up copy's work: waits up to 30 s for the process to end, then,
// only if the folder is an absolute path and holds an uninstaller, deletes it (ten attempts, 300 ms
// apart) and removes the folder if it is empty. Reports nothing.
void run_cleanup(std::wstring_view cleanup_dir, std::optional<std::uint32_t> wait_pid);

// Deletes temporary copies (TEMP_COPY_PREFIX ... ".exe", exact case) in the
// temporary folder, except the running program itself, whatever their
// read-only, hidden or system attributes. Copies still running
// are locked and stay for a later sweep.
void sweep_stale_copies();

// True for a file name of a temporary copy.
bool is_temp_copy_name(std::string_view name);

}  // namespace setup
