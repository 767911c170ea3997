// The system's folder dialog (IFileOpenDialog with FOS_PICKFOLDERS).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace setup {

// Shows the dialog modal to the owner, titled, starting in `start` when
// given. Returns the chosen folder; nothing on Cancel or when the dialog
// cannot be shown.
std::optional<std::string> pick_folder(HWND owner, std::string_view title, const std::optional<std::string>& start);

}  // namespace setup
