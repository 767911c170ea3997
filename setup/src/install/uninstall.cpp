#include "install/uninstall.h"

#include "base/path.h"
#include "base/utf.h"
#include "install/folder_ownership.h"
#include "install/retry.h"
#include "install/self_removal.h"
#include "sys/existing_install.h"
#include "sys/file_identity.h"
#include "sys/files.h"
#include "sys/folders.h"
#include "sys/os_error.h"
#include "sys/product.h"
#include "sys/registry.h"
#include "sys/shortcut.h"

namespace setup {

namespace {

// One of the program's own files: attributes that would block the deletion
// are cleared, and a file already gone, or gone by a later attempt (another
// process removed it), counts as deleted.
Status delete_if_present(const std::string& path, const Pause& pause) {
  return with_retries([&] { return delete_own_file(path); }, pause);
}

// An install ended hard (killed, or the machine lost power) leaves the
// "exe.new" siblings it was writing, each up to the size of its executable.
// They are the program's own files like the executables.
Status delete_leftover_siblings(std::string_view install_dir, const Pause& pause) {
  for (const std::string_view exe : {APP_EXE, UNINSTALLER_EXE}) {
    const std::string sibling = with_extension(join_path(install_dir, exe), NEW_FILE_EXTENSION);
    if (Status gone = delete_if_present(sibling, pause); !gone.ok()) {
      return gone;
    }
  }
  return Status::success();
}

Status delete_user_data(const UserFolders& folders, std::string_view install_dir, const Pause& pause) {
  (void)delete_file(join_path(install_dir, SETTINGS_FILE));
  // Without a roaming folder the history's path is relative: it would name a
  // folder in the current one, which is not the user's history.
  const std::string history = fight_history_dir(folders);
  if (!is_absolute_path(history)) return Status::success();
  return with_retries([&] { return path_exists(history) ? remove_folder_tree(history) : Status::success(); }, pause);
}

Status remove_uninstaller(std::string_view install_dir, const Pause& pause) {
  const std::string uninstaller = join_path(install_dir, UNINSTALLER_EXE);
  if (!same_path(running_exe_path().value_or(std::string()), uninstaller)) return delete_if_present(uninstaller, pause);
  // The file this process runs from can be gone already: another uninstall
  // from the same file, queued before this one, moved it away.
  if (is_missing(uninstaller)) return Status::success();
  return hand_off_self_removal(install_dir);
}

// The shortcuts and the registration are shared by every copy of the
// uninstaller, also one in a backup folder; they are removed only when they
// belong to the folder being removed. A shortcut belongs to it when it
// starts a file inside it, or when its target cannot be read (it carries the
// product's name and nothing shows it is another installation's). Inside
// and the same mean the same folder, under whichever of its names (a short
// name, a mapped drive letter, a junction) either side uses.
void delete_shortcut_of(const std::string& link, const IdentifiedFolder& install_dir) {
  if (!is_absolute_path(link)) return;
  const auto target = shortcut_target(link);
  if (target && !is_inside_identified_folder(*target, install_dir)) return;
  (void)delete_file(link);
}

// The registration belongs to the folder when its InstallLocation is that
// folder, or when it has no usable InstallLocation (nothing else claims it).
bool registration_belongs_to(const IdentifiedFolder& install_dir) {
  const auto registered = read_registered_install();
  return !registered || same_folder(registered->install_dir, install_dir);
}

Status uninstall_steps(std::string_view install_dir, bool delete_user_data_too, ProgressSink& sink,
                       const Pause& pause) {
  // A relative folder would be resolved against the current folder, which is
  // not where anything was installed.
  if (!is_absolute_path(install_dir)) return path_failure(install_dir, ERROR_BAD_PATHNAME);
  const UserFolders folders = user_folders();
  sink.report(0.10f, Msg::Uninstalling);
  // The install folder must not be this process's current folder, or it
  // could not be removed.
  set_current_folder(temp_folder());
  // Taken before anything is removed: what belongs to the folder is judged
  // on its identity, which is gone with the folder.
  const IdentifiedFolder folder = identified_folder(install_dir);
  const bool own_folder = is_own_folder(folder);
  // The shortcuts first: nobody starts an application that is half gone.
  delete_shortcut_of(start_menu_shortcut_path(folders), folder);
  delete_shortcut_of(desktop_shortcut_path(folders), folder);
  sink.report(0.30f, Msg::Uninstalling);

  if (Status gone = delete_if_present(join_path(install_dir, APP_EXE), pause); !gone.ok()) return gone;
  if (Status gone = delete_leftover_siblings(install_dir, pause); !gone.ok()) return gone;
  if (delete_user_data_too) {
    if (Status gone = delete_user_data(folders, install_dir, pause); !gone.ok()) return gone;
  }
  sink.report(0.70f, Msg::Uninstalling);

  // The entry goes once the files it lists are gone: an uninstall that
  // failed before stays in the system's list and can be run again.
  if (registration_belongs_to(folder)) delete_uninstall_entry();
  if (Status gone = remove_uninstaller(install_dir, pause); !gone.ok()) return gone;
  if (own_folder) remove_own_folder(install_dir);
  sink.report(1.0f, Msg::Uninstalling);
  return Status::success();
}

}  // namespace

bool anything_to_uninstall(std::string_view install_dir) {
  const IdentifiedFolder folder = identified_folder(install_dir);
  const auto registered = read_registered_install();
  return (registered && same_folder(registered->install_dir, folder)) ||
         !is_missing(join_path(install_dir, APP_EXE)) || !is_missing(join_path(install_dir, UNINSTALLER_EXE));
}

Status run_uninstall(std::string_view install_dir, bool delete_user_data_too, ProgressSink& sink, const Pause& pause) {
  return without_exceptions([&] { return uninstall_steps(install_dir, delete_user_data_too, sink, pause); });
}

}  // namespace setup
