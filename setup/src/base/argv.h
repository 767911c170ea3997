// Building a command line that CommandLineToArgvW (and the C runtime) split
// back into exactly the given arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace setup {

// One argument, quoted only when it needs it: empty, or holding white space
// or '"'. Backslashes are doubled only where they precede a '"' or the
// closing quote.
std::string quote_argument(std::string_view arg);

// The program path in plain quotes (the first token is split by simpler
// rules: no escapes, and a path never holds '"'), then each argument quoted.
std::string build_command_line(std::string_view program, const std::vector<std::string>& args);

}  // namespace setup
