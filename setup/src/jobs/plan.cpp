#include "jobs/plan.h"

#include "base/path.h"
#include "base/unicode.h"

namespace setup {

InstallPlan plan_install(const std::optional<ExistingInstall>& existing, const UserFolders& folders,
                         const std::optional<std::string>& chosen_dir) {
  if (existing) {
    const bool elsewhere = chosen_dir && !same_path(trim_white_space(*chosen_dir), existing->install_dir);
    return {{existing->install_dir, desktop_shortcut_exists(folders)}, false,
            elsewhere ? chosen_dir : std::nullopt, true};
  }
  if (chosen_dir) return {{std::string(trim_white_space(*chosen_dir)), true}, true, std::nullopt, false};
  return {{default_install_dir(folders), true}, false, std::nullopt, false};
}

}  // namespace setup
