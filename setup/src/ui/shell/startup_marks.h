// Marks of the window's start-up, for measuring where the time to the first
// frame goes. Each mark is one OutputDebugString line,
//   velmora-startup <stage> <seconds since 1970, microseconds>
// read under Wine with WINEDEBUG=+debugstr (bench/first_frame.py) or by any
// debugger. Without a reader a mark costs a few microseconds.
#pragma once

#include <string_view>

namespace setup {

void startup_mark(std::string_view stage);

}  // namespace setup
