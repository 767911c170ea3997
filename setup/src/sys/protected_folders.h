// The folders of the system and of the user that are never install folders,
// as this machine names them: the known folders first, the environment's
// names for them as well (a setup that refuses one name of a folder must
// refuse its other name too). Lookups never fail; what cannot be found is
// left out.
#pragma once

#include "base/install_folder.h"

namespace setup {

// The Windows folder as a tree; the Program Files folders, ProgramData, the
// user's profile and its known folders (Desktop, Documents, Downloads,
// Music, Pictures, Videos, roaming and local application data, the per-user
// Programs folder, the Start menu and its Programs folder) themselves.
// Looked up once per run: they do not move while it runs.
const ProtectedFolders& protected_folders();

}  // namespace setup
