// The retry rule of the file operations that must succeed: up to ten
// attempts, with a 300 ms pause after every failed one (the last included).
// Files that are briefly busy (an exiting application, a virus scanner, the
// search indexer) get about three seconds before the failure is reported.
#pragma once

#include <windows.h>

#include <functional>

#include "base/result.h"

namespace setup {

inline constexpr int RETRY_ATTEMPTS = 10;
inline constexpr DWORD RETRY_PAUSE_MS = 300;

// The pause between attempts; tests replace it to count attempts and pauses
// without waiting.
using Pause = std::function<void(DWORD ms)>;
void system_pause(DWORD ms);

// The first success, or the error of the last attempt.
Status with_retries(const std::function<Status()>& attempt, const Pause& pause = system_pause);

}  // namespace setup
