// Is the application installed, and where? Read from the uninstall
// registration and, for the uninstaller, from where it runs. Never writes;
// every failure reads as "not installed".
#pragma once

#include <optional>
#include <string>

namespace setup {

struct ExistingInstall {
  std::string install_dir;  // InstallLocation exactly as stored (not trimmed)
  std::string version;      // DisplayVersion; empty when missing
};

// The registration alone: InstallLocation must hold more than white space.
std::optional<ExistingInstall> read_registered_install();
// The registration, and the application file must exist in its folder: what
// an install updates in place.
std::optional<ExistingInstall> find_existing_install();
// The folder an uninstall removes: the running uninstaller's own folder,
// else the registered one (whose files may already be partly gone).
std::optional<std::string> uninstall_target();

}  // namespace setup
