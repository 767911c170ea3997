// Where things are: the user's folders, the install layout, the temporary
// folder and the running executable. Lookups never fail; what cannot be found
// is an empty path and the callers go on with that.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace setup {

struct UserFolders {
  std::string local_app_data;  // FOLDERID_LocalAppData, else %LOCALAPPDATA%
  std::string app_data;        // FOLDERID_RoamingAppData, else %APPDATA%
  std::string programs;        // FOLDERID_Programs, else app_data\Microsoft\Windows\Start Menu\Programs
  std::string desktop;         // FOLDERID_Desktop, else %USERPROFILE%\Desktop
};

enum class KnownFolder { LocalAppData, RoamingAppData, Programs, Desktop };

// Where user_folders takes its answers from; the seam lets tests take away
// known folders and environment variables one by one.
struct FolderSources {
  // The known folder's path; nothing when it fails or is empty.
  std::function<std::optional<std::string>(KnownFolder)> known_folder;
  // The variable's value (possibly empty); nothing when it is unset.
  std::function<std::optional<std::string>(std::string_view)> environment;
};

UserFolders user_folders();
UserFolders user_folders_from(const FolderSources& sources);
FolderSources system_folder_sources();

// local_app_data\Programs\Velmora DPS Meter.
std::string default_install_dir(const UserFolders& folders);
// The folder the user picked, or that folder with PRODUCT_NAME appended when
// it neither holds the application already nor is named PRODUCT_NAME.
std::string install_dir_for_choice(std::string_view chosen, bool holds_app_exe);
// True when desktop\SHORTCUT_FILE exists as anything; false when the check fails.
bool desktop_shortcut_exists(const UserFolders& folders);

std::string start_menu_shortcut_path(const UserFolders& folders);
std::string desktop_shortcut_path(const UserFolders& folders);
std::string fight_history_dir(const UserFolders& folders);

// The temporary folder: GetTempPath2W where the system has it, else
// GetTempPathW. Empty when neither answers.
std::string temp_folder();
// The running executable's full path (GetModuleFileNameW); nothing when it
// cannot be obtained.
std::optional<std::string> running_exe_path();

// True when the file system reports attributes for the path (file, folder or
// anything else).
bool path_exists(std::string_view path);
// True only when the system answers that nothing is at the path (the file or
// a folder on its way is not found); a query that fails for another reason
// (no access) says nothing about it and is false.
bool is_missing(std::string_view path);

// Makes the folder the process's current one; a failure is ignored (the
// current folder then stays what it was).
void set_current_folder(std::string_view path);

}  // namespace setup

namespace setup {

// True when the path's final component is "uninstall.exe" with ASCII letters
// compared without case (no other folding).
bool is_uninstaller_path(std::string_view path);
// is_uninstaller_path of the running executable; false when its path cannot
// be obtained.
bool running_as_uninstaller();

}  // namespace setup
