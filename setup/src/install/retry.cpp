#include "install/retry.h"

#include "sys/os_error.h"

namespace setup {

bool can_pass(std::uint32_t system_code) {
  switch (system_code) {
    // Another process has the file open without sharing what we need: a
    // virus scanner or the search indexer reading a new file, a backup tool.
    case ERROR_SHARING_VIOLATION:
    // Another process holds a lock on a range of the file for a moment.
    case ERROR_LOCK_VIOLATION:
    // A running executable's image (the application still exiting) and a
    // file whose deletion is pending until its last handle closes both
    // answer so; each passes once the other process lets go.
    case ERROR_ACCESS_DENIED:
    // A file deleted while someone still had it open keeps its name until
    // that handle closes.
    case ERROR_DELETE_PENDING:
    // A folder whose entries are still pending deletion is not yet empty.
    case ERROR_DIR_NOT_EMPTY:
    // A view of the file is still mapped by a process that is ending.
    case ERROR_USER_MAPPED_FILE:
      return true;
    default:
      return false;
  }
}

Status with_retries(const std::function<Status()>& attempt, const Pause& pause) {
  Status last = Status::failure("no attempt was made");
  for (int i = 0; i < RETRY_ATTEMPTS; ++i) {
    last = attempt();
    if (last.ok() || !can_pass(last.system_code())) return last;
    pause(RETRY_PAUSE_MS);
  }
  return last;
}

}  // namespace setup
