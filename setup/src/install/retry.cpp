/*
 * Calls an attempt in a loop that stops at the first success, keeping only the latest Status to
 * return.
 */
#include "install/retry.h"

namespace setup {

void system_pause(DWORD ms) { Sleep(ms); }

Status with_retries(const std::function<Status()>& attempt, const Pause& pause) {
  Status last = Status::failure("no attempt was made");
  for (int i = 0; i < RETRY_ATTEMPTS; ++i) {
    last = attempt();
    if (last.ok()) return last;
    pause(RETRY_PAUSE_MS);
  }
  return last;
}

}  // namespace setup
