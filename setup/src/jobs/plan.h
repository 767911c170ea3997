// What an install does, decided from what is on the machine: a first
// install or an update, in which folder, with or without a desktop
// shortcut. The job decides it while it holds the transaction lock, from
// the registration and the disk as they are then; the window decides it
// once more at its start, only to show what it proposes.
#pragma once

#include <optional>
#include <string>

#include "install/install.h"
#include "sys/existing_install.h"
#include "sys/folders.h"

namespace setup {

// An update stays in the installed folder and keeps the user's current
// desktop-shortcut choice: a chosen folder is ignored then (ignored_dir
// holds it when it names another folder). A first install goes to the
// chosen folder (trimmed) or else the default one, with a desktop shortcut.
struct InstallPlan {
  InstallRequest request;
  bool folder_chosen = false;              // request.install_dir is the chosen folder
  std::optional<std::string> ignored_dir;  // the chosen folder an update ignored
  bool update = false;                     // the application is installed in request.install_dir
};
InstallPlan plan_install(const std::optional<ExistingInstall>& existing, const UserFolders& folders,
                         const std::optional<std::string>& chosen_dir);

}  // namespace setup
