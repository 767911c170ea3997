/*
 * Every lookup falls back on or starts from the uninstall registration; only the search for an
 * existing install also checks the disk.
 */
#include "sys/existing_install.h"

#include "base/path.h"
#include "base/unicode.h"
#include "sys/folders.h"
#include "sys/product.h"
#include "sys/registry.h"

namespace setup {

std::optional<ExistingInstall> read_registered_install() {
  auto location = read_uninstall_value("InstallLocation");
  // The trimmed text serves this test alone: "  " counts as unregistered.
  if (!location || trim_white_space(*location).empty()) return std::nullopt;
  return ExistingInstall{std::move(*location), read_uninstall_value("DisplayVersion").value_or(std::string())};
}

std::optional<ExistingInstall> find_existing_install() {
  auto install = read_registered_install();
  // A registration that outlived its application file yields nothing here.
  if (!install || !path_exists(join_path(install->install_dir, APP_EXE))) return std::nullopt;
  return install;
}

std::optional<std::string> uninstall_target() {
  if (running_as_uninstaller()) {
    if (const auto exe = running_exe_path()) {
      if (const auto folder = parent_folder(*exe)) return std::string(*folder);
    }
  }
  // Also reached when the running uninstaller's path or parent folder cannot be determined.
  if (auto install = read_registered_install()) return std::move(install->install_dir);
  return std::nullopt;
}

}  // namespace setup
