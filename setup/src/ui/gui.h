// The installer window, started by the process entry for the interactive
// modes.
#pragma once

#include "base/result.h"

namespace setup {

// Chooses the language, opens the window titled "<display name> — Setup"
// (or "— Uninstall"), and returns when it has closed: success, or failure
// when the window cannot be opened. While another process of the program
// has its window open, brings that one to the front instead and returns
// success at once.
Status start_gui(bool uninstall_mode);

}  // namespace setup
