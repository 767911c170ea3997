// Starting programs. Every process is started with its full path as the
// application name (never looked up on a search path) and a command line
// that the C runtime and CommandLineToArgvW split back into exactly the
// given arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace setup {

// Starts the program and closes its handles at once, without waiting. It
// inherits the environment but no handles. Fails with "<program>: <error>".
Status start_detached(std::string_view program, const std::vector<std::string>& args, std::string_view working_dir);

}  // namespace setup
