// Which text names a folder the program may install into: pure rules on the
// folder's text, the same for /dir=, the window's field and the folder the
// picker returns. Nothing here touches the file system; which folders are
// the system's and the user's, and what files a folder holds, are looked up
// by the callers and handed in.
//
// A folder is taken in its normal form, and that form is what is checked,
// written and registered: Unicode white space trimmed, '/' read as '\', no
// doubled separators, no "." or ".." components (".." above the root stays
// at the root, as Windows resolves it), no trailing separator but a root's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// Why a folder cannot be the install folder; None when it can.
enum class FolderIssue : std::uint8_t {
  None,
  NotFullPath,         // relative, drive-relative ("C:x"), rooted ("\x"), or a server without a share
  BadCharacter,        // one of " < > | ? * : or a control character, or a name ending in a dot or a space
  TooLong,             // a file the program writes in it would reach MAX_PATH
  NeverInstallFolder,  // a drive root, the Windows folder, or a folder of the system's or the user's
  OthersFiles,         // another program's file at one of the program's own names
};

// The longest path the classic Windows calls (and shell links) take, in
// UTF-16 units without the terminating NUL.
inline constexpr std::size_t MAX_PATH_UNITS = 259;

struct FolderText {
  FolderIssue issue = FolderIssue::None;
  std::string folder;  // the normal form; empty when the text is no full path or has a bad character
};

// The text's normal form and what its text alone says against it.
// longest_name_units: the UTF-16 length of the longest file name the
// program writes into the folder; with the separator before it, the path
// must stay within MAX_PATH_UNITS.
FolderText normal_install_folder(std::string_view text, std::size_t longest_name_units);

// True when the text alone names a folder: a full path without a bad
// character (normal_install_folder with no issue but its length).
bool is_valid_install_dir(std::string_view text);

// The system's and the user's folders, as the system names them.
struct ProtectedFolders {
  std::vector<std::string> trees;    // refused with everything below them (the Windows folder)
  std::vector<std::string> folders;  // refused themselves only: a folder inside one is fine
};

// True for a drive root or a share's root ("C:\", "\\server\share"), for a
// folder of `trees` or below one, and for one of `folders`, compared by
// same_path. The folder is in normal form.
bool is_never_install_folder(std::string_view normal_folder, const ProtectedFolders& protected_folders);

// The number of UTF-16 units of the UTF-8 text (a broken sequence counts as
// the one unit of U+FFFD it becomes).
std::size_t utf16_length(std::string_view utf8);

}  // namespace setup
