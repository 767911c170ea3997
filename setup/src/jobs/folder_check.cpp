#include "jobs/folder_check.h"

#include <algorithm>

#include "base/path.h"
#include "base/unicode.h"
#include "sys/files.h"
#include "sys/folders.h"
#include "sys/product.h"
#include "sys/protected_folders.h"
#include "sys/version_info.h"

namespace setup {

namespace {

// Only the two executables: a leftover "exe.new" sibling of a run that was
// ended may be cut short, and the install replaces it anyway.
bool holds_others_files(std::string_view folder) {
  for (const std::string_view name : {APP_EXE, UNINSTALLER_EXE}) {
    const std::string path = join_path(folder, name);
    if (!path_exists(path)) continue;
    if (file_version_string(path, "ProductName") != DISPLAY_NAME) return true;
  }
  return false;
}

}  // namespace

std::size_t longest_own_name_units() {
  std::size_t longest = 0;
  for (const std::string_view name : {APP_EXE, UNINSTALLER_EXE}) {
    longest = std::max(longest, utf16_length(with_extension(name, NEW_FILE_EXTENSION)));
  }
  return longest;
}

FolderCheck check_install_folder(std::string_view text) {
  FolderText normal = normal_install_folder(text, longest_own_name_units());
  if (normal.issue != FolderIssue::None) return {normal.issue, std::move(normal.folder)};
  if (is_never_install_folder(normal.folder, protected_folders())) {
    return {FolderIssue::NeverInstallFolder, std::move(normal.folder)};
  }
  if (holds_others_files(normal.folder)) return {FolderIssue::OthersFiles, std::move(normal.folder)};
  return {FolderIssue::None, std::move(normal.folder)};
}

Msg folder_issue_message(FolderIssue issue) {
  switch (issue) {
    case FolderIssue::NotFullPath: return Msg::FolderNotFullPath;
    case FolderIssue::BadCharacter: return Msg::FolderBadCharacter;
    case FolderIssue::TooLong: return Msg::FolderTooLong;
    case FolderIssue::NeverInstallFolder: return Msg::FolderNeverInstall;
    case FolderIssue::OthersFiles:
    case FolderIssue::None: break;
  }
  return Msg::FolderOthersFiles;
}

std::string refused_folder_text(std::string_view given, FolderIssue issue, Lang lang) {
  return std::string(trim_white_space(given)) + ": " + std::string(message_text(folder_issue_message(issue), lang));
}

}  // namespace setup
