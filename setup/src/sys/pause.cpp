/*
 * Maps a pause straight onto Sleep; zero merely yields the time slice.
 */
#include "sys/pause.h"

#include <windows.h>

namespace setup {

void system_pause(std::uint32_t ms) { Sleep(ms); }

}  // namespace setup
