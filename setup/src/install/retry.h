// The retry rule of the file operations that must succeed: up to ten
// attempts, with a 300 ms pause after every failed one (the last included),
// but only for failures that can pass by themselves. Files that are briefly
// busy (an exiting application, a virus scanner, the search indexer) get
// about three seconds before the failure is reported; a failure that no
// waiting mends (a bad path, a full disk, a failure without a system code)
// is reported at once.
#pragma once

#include <cstdint>
#include <functional>

#include "base/result.h"
#include "sys/pause.h"

namespace setup {

inline constexpr int RETRY_ATTEMPTS = 10;
inline constexpr std::uint32_t RETRY_PAUSE_MS = 300;

// True for the system error codes that another process causes and ends by
// itself (see retry.cpp for each one's reason).
bool can_pass(std::uint32_t system_code);

// The first success, the first failure that cannot pass, or the failure of
// the last attempt.
Status with_retries(const std::function<Status()>& attempt, const Pause& pause = system_pause);

}  // namespace setup
