// The check of a folder named for an install (by /dir=, typed into the
// window's field or returned by the folder picker): its normal form, the
// rules on its text (base/install_folder.h), the system's and the user's
// folders of this machine, and the files already in it. Nothing is written.
#pragma once

#include <string>
#include <string_view>

#include "base/install_folder.h"
#include "text/text.h"

namespace setup {

struct FolderCheck {
  FolderIssue issue = FolderIssue::None;
  std::string folder;  // the normal form (empty for a text that is no full path or has a bad character)
};

// The longest name the program writes into its install folder, in UTF-16
// units: an executable's "exe.new" sibling.
std::size_t longest_own_name_units();

// The verdict on the text. A file at one of the program's own names
// (APP_EXE, UNINSTALLER_EXE, in any letter case) is the program's when its
// version block names the product, whatever its name says; anything else
// there (another program's uninstaller, a folder) is another's.
FolderCheck check_install_folder(std::string_view text);

// The short text that says why, shown under the field and told to screen
// readers; nothing (Msg is then unused) for FolderIssue::None.
Msg folder_issue_message(FolderIssue issue);

// The failure of a job refused for its folder: "<folder as given>: <why>",
// in the language.
std::string refused_folder_text(std::string_view given, FolderIssue issue, Lang lang);

}  // namespace setup
