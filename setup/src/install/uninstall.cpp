#include "install/uninstall.h"

#include <windows.h>

#include "base/path.h"
#include "base/utf.h"
#include "install/retry.h"
#include "install/self_removal.h"
#include "sys/files.h"
#include "sys/folders.h"
#include "sys/product.h"
#include "sys/registry.h"

namespace setup {

namespace {

Status delete_if_present(const std::string& path) {
  if (!path_exists(path)) return Status::success();
  return with_retries([&] { return delete_file(path); });
}

Status delete_user_data(const UserFolders& folders, std::string_view install_dir) {
  (void)delete_file(join_path(install_dir, SETTINGS_FILE));
  const std::string history = fight_history_dir(folders);
  if (!path_exists(history)) return Status::success();
  return with_retries([&] { return remove_folder_tree(history); });
}

Status remove_uninstaller(std::string_view install_dir) {
  const std::string uninstaller = join_path(install_dir, UNINSTALLER_EXE);
  if (same_path(running_exe_path().value_or(std::string()), uninstaller)) return hand_off_self_removal(install_dir);
  return delete_if_present(uninstaller);
}

}  // namespace

Status run_uninstall(std::string_view install_dir, bool delete_user_data_too, ProgressSink& sink) {
  const UserFolders folders = user_folders();
  sink.report(0.10f, Msg::Uninstalling);
  // The install folder must not be this process's current folder, or it
  // could not be removed.
  SetCurrentDirectoryW(utf16_from_utf8(temp_folder()).c_str());
  (void)delete_file(start_menu_shortcut_path(folders));
  (void)delete_file(desktop_shortcut_path(folders));
  delete_uninstall_entry();
  sink.report(0.30f, Msg::Uninstalling);

  if (Status gone = delete_if_present(join_path(install_dir, APP_EXE)); !gone.ok()) return gone;
  if (delete_user_data_too) {
    if (Status gone = delete_user_data(folders, install_dir); !gone.ok()) return gone;
  }
  sink.report(0.70f, Msg::Uninstalling);

  if (Status gone = remove_uninstaller(install_dir); !gone.ok()) return gone;
  RemoveDirectoryW(utf16_from_utf8(install_dir).c_str());
  sink.report(1.0f, Msg::Uninstalling);
  return Status::success();
}

}  // namespace setup
