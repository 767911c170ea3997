// Named mutexes of the setup program itself: one that a thread owns for as
// long as a piece of work must not overlap the same work of another process,
// and one whose mere existence says that a process holds it open. Names live
// in sys/product.h; the "Local\" ones are per Windows logon session.
#pragma once

#include <windows.h>

#include <string_view>

#include "sys/handles.h"

namespace setup {

// Ownership of a named mutex by the thread that acquired it. Releases and
// closes it when it goes, which must happen on that same thread (a mutex
// belongs to a thread, not to a process). Move-only.
class OwnedMutex {
 public:
  OwnedMutex() = default;
  explicit OwnedMutex(UniqueHandle handle) : handle_(std::move(handle)) {}
  OwnedMutex(OwnedMutex&&) noexcept = default;
  OwnedMutex& operator=(OwnedMutex&& other) noexcept {
    if (this != &other) {
      release();
      handle_ = std::move(other.handle_);
    }
    return *this;
  }
  ~OwnedMutex() { release(); }

  explicit operator bool() const { return handle_.valid(); }

 private:
  void release() {
    if (handle_) ReleaseMutex(handle_.get());
    handle_.reset();
  }
  UniqueHandle handle_;
};

struct MutexWait {
  OwnedMutex owned;  // set when the mutex is this thread's now
  DWORD error = 0;   // otherwise why not: ERROR_TIMEOUT, or the failed call's code
};

// Takes ownership of the mutex, creating it when no process has it yet, and
// waits up to wait_ms while another thread owns it. A mutex whose owner ended
// without releasing it is taken at once. One that exists but may not be
// opened (made by a process of another integrity level) counts as owned by
// another until the wait is over. Fails with ERROR_TIMEOUT when it stayed
// owned by another for the whole wait, else with the code of the failed call.
MutexWait own_named_mutex(std::string_view name, DWORD wait_ms);

// The mutex, created unowned or opened when it already exists, held open by
// this handle for as long as it lives.
struct HeldOpenMutex {
  UniqueHandle handle;
  // Some other process has it open (also when it exists but may not be
  // opened from here).
  bool already_existed = false;
};
HeldOpenMutex hold_named_mutex_open(std::string_view name);

}  // namespace setup
