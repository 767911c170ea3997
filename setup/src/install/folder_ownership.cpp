#include "install/folder_ownership.h"

#include <string>

#include "sys/files.h"
#include "sys/folders.h"
#include "sys/setup_state.h"

namespace setup {

namespace {

constexpr std::string_view CREATED_FOLDER = "CreatedInstallFolder";

}  // namespace

void note_install_folder(std::string_view folder, bool existed_before) {
  if (existed_before) {
    // Ours still when an update finds it, or an install after an uninstall
    // that had to leave it (the settings kept it).
    if (!is_own_folder(folder)) delete_setup_state();
    return;
  }
  if (!write_setup_state(CREATED_FOLDER, folder)) delete_setup_state();
}

bool is_own_folder(const IdentifiedFolder& folder) {
  const auto created = read_setup_state(CREATED_FOLDER);
  return created && same_folder(*created, folder);
}

bool is_own_folder(std::string_view folder) { return is_own_folder(identified_folder(folder)); }

void remove_own_folder(std::string_view folder) {
  remove_empty_folder(folder);
  if (!path_exists(folder)) delete_setup_state();
}

void remove_folder_if_own(std::string_view folder) {
  if (is_own_folder(folder)) remove_own_folder(folder);
}

}  // namespace setup
