// The installer window, started by the process entry for the interactive
// modes.
#pragma once

#include <cstdint>

#include "base/result.h"
#include "ui/screens/screens.h"

namespace setup {

// Chooses the language, opens the window titled "<display name> — Setup"
// (or "— Uninstall"), and returns when it has closed: the run's exit code
// (window_exit_code), or failure when the window cannot be opened. While
// another process of the program has its window open, brings that one to the
// front instead and returns at once: 0, or 1 for /passive, whose job did not
// run.
Expected<std::uint32_t> start_gui(const WindowStart& start);

}  // namespace setup
