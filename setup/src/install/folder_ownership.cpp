#include "install/folder_ownership.h"

#include <string>

#include "base/path.h"
#include "install/self_removal.h"
#include "sys/file_identity.h"
#include "sys/files.h"
#include "sys/folders.h"
#include "sys/setup_state.h"

namespace setup {

namespace {

constexpr std::string_view CREATED_FOLDER = "CreatedInstallFolder";
constexpr std::string_view CREATED_FOLDER_IDENTITY = "CreatedInstallFolderIdentity";

std::string identity_text(std::string_view folder) {
  const auto identity = file_identity(folder);
  return identity ? identity_argument(*identity) : std::string();
}

}  // namespace

void note_install_folder(std::string_view folder, bool existed_before) {
  if (existed_before) {
    // Ours still, when an uninstall had to leave it (the settings were in it).
    if (!is_own_folder(folder)) delete_setup_state();
    return;
  }
  delete_setup_state();
  if (!write_setup_state(CREATED_FOLDER, folder) ||
      !write_setup_state(CREATED_FOLDER_IDENTITY, identity_text(folder))) {
    delete_setup_state();
  }
}

bool is_own_folder(std::string_view folder) {
  const auto created = read_setup_state(CREATED_FOLDER);
  const auto identity = read_setup_state(CREATED_FOLDER_IDENTITY);
  if (!created || !identity) return false;
  // The folder at the recorded name must still be the one the install made,
  // and the folder asked about that one, under whichever name it is given.
  if (!identity->empty() && identity_text(*created) != *identity) return false;
  return same_folder(*created, identified_folder(folder));
}

void remove_folder_if_own(std::string_view folder) {
  if (!is_own_folder(folder)) return;
  remove_empty_folder(folder);
  if (!path_exists(folder)) delete_setup_state();
}

}  // namespace setup
