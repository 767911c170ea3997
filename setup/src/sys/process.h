// Starting programs. Every process is started with its full path as the
// application name (never looked up on a search path) and a command line
// that the C runtime and CommandLineToArgvW split back into exactly the
// given arguments.
#pragma once

#include <windows.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace setup {

// Starts the program and closes its handles at once, without waiting. It
// inherits the environment and, of this process's handles, exactly the
// inheritable ones listed (none when the list is empty), at the same values.
// Fails with "<program>: <error>".
Status start_detached(std::string_view program, const std::vector<std::string>& args, std::string_view working_dir,
                      std::span<const HANDLE> inherited = {});

}  // namespace setup
