// How the uninstaller removes its own file, which Windows keeps locked while
// it runs, and with it the install folder.
//
// The sending side moves the running uninstaller into the temporary folder
// (a running executable may be renamed, on the same volume). Where that is
// impossible it starts a copy of itself from the temporary folder as
//   <copy> /_cleanup <install folder> /_wait <own process id>
//          /_handle <inherited handle of its own process> /_identity <uninstaller's identity>
// which waits for this process to end (for as long as it runs: a window may
// stay on its last screen for any time), then deletes the uninstaller, if it
// is still that very file, and the folder if it is empty and the program's.
// Copies left in
// the temporary folder are deleted by the sweep that every normal start runs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "sys/file_identity.h"
#include "sys/pause.h"

namespace setup {

inline constexpr std::uint32_t CLEANUP_WAIT_MS = 30000;

// temp folder \ TEMP_COPY_PREFIX <pid> .exe
std::string temp_copy_path(std::uint32_t pid);

// Called only when the running program is install_dir's uninstaller, after
// everything else of the uninstall. Fails with "<temporary copy>: <error>",
// also when the temporary folder is unknown and the copy's path would be
// relative (nothing is moved then), and with "<uninstaller>: <error>" when
// the uninstaller's identity cannot be read (no copy is made then). On a
// file system that keeps no file ids the uninstaller is left in place.
Status hand_off_self_removal(std::string_view install_dir);

// What the clean-up copy was given on its command line.
struct CleanupJob {
  std::wstring dir;
  std::optional<std::uint32_t> wait_pid;
  std::optional<std::uint32_t> wait_handle;         // inherited from the uninstaller
  std::optional<std::string> uninstaller_identity;  // identity_argument's text
};

// The clean-up copy's work: waits for the uninstaller's process to end, for
// as long as it runs when the inherited handle is one of a process with
// that id, else up to 30 s on the process that has that id now. Then, only if the folder is an absolute
// path and the identity is given, it takes the transaction lock (so no
// setup installs into the folder meanwhile), deletes the uninstaller only
// when the file there is still the one with that identity (ten attempts,
// 300 ms apart), and after that removes the folder if it is empty and the program's
// (install/folder_ownership.h). Without
// an identity it deletes nothing: any uninstall.exe there might be another
// installation's by now. Reports nothing.
void run_cleanup(const CleanupJob& job, const Pause& pause = system_pause);

// The identity as one argument: the volume serial in 16 and the 128-bit
// file id in 32 hexadecimal digits, joined by '-'; and back, nothing for
// other text.
std::string identity_argument(const FileIdentity& identity);
std::optional<FileIdentity> identity_from_argument(std::string_view text);

// Deletes temporary copies (TEMP_COPY_PREFIX ... ".exe", exact case) in the
// temporary folder, except the running program itself, whatever their
// read-only, hidden or system attributes. Copies still running are locked
// and stay for a later sweep. It runs only while no setup holds the
// transaction lock (tried once, without waiting): the uninstall that holds
// it may have just made its copy and not yet started it.
void sweep_stale_copies();

// True for a file name of a temporary copy.
bool is_temp_copy_name(std::string_view name);

}  // namespace setup
