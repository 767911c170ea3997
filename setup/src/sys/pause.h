// The one way the program waits a while without waiting for anything: every
// pause between attempts goes through a Pause, which tests replace to count
// pauses without waiting.
#pragma once

#include <cstdint>
#include <functional>

namespace setup {

using Pause = std::function<void(std::uint32_t ms)>;

// Sleeps the calling thread for ms milliseconds.
void system_pause(std::uint32_t ms);

}  // namespace setup
