/*
 * Gets hold of named mutexes in two ways. own_named_mutex loops until the calling thread owns the
 * mutex, a call fails or the one deadline shared by its retries and waits has passed.
 * hold_named_mutex_open never waits and only reports whether the name was in use.
 */
#include "sys/named_mutex.h"

#include <algorithm>

#include "base/utf.h"
#include "sys/pause.h"

namespace setup {

namespace {

constexpr DWORD unopenable_retry_ms = 200;

}  // namespace

MutexWait own_named_mutex(std::string_view name, DWORD wait_ms) {
  const std::wstring wide = utf16_from_utf8(name);
  const ULONGLONG deadline = GetTickCount64() + wait_ms;
  // Clamped at zero so that the unsigned difference cannot wrap: with a deadline of 1500, a tick
  // count of 1600 leaves 0.
  const auto left = [deadline] {
    const ULONGLONG now = GetTickCount64();
    return static_cast<DWORD>(now < deadline ? deadline - now : 0);
  };
  for (;;) {
    UniqueHandle mutex(CreateMutexW(nullptr, FALSE, wide.c_str()));
    if (!mutex) {
      const DWORD error = GetLastError();
      if (error != ERROR_ACCESS_DENIED) return MutexWait{{}, error};
      // Its maker ends some time: try again until the wait is over.
      if (left() == 0) return MutexWait{{}, ERROR_TIMEOUT};
      system_pause(std::min(unopenable_retry_ms, left()));
      continue;
    }
    switch (WaitForSingleObject(mutex.get(), left())) {
      case WAIT_OBJECT_0:
      case WAIT_ABANDONED:
        return MutexWait{OwnedMutex(std::move(mutex)), 0};
      case WAIT_TIMEOUT:
        return MutexWait{{}, ERROR_TIMEOUT};
      default:
        return MutexWait{{}, GetLastError()};
    }
  }
}

HeldOpenMutex hold_named_mutex_open(std::string_view name) {
  HeldOpenMutex held;
  held.handle = UniqueHandle(CreateMutexW(nullptr, FALSE, utf16_from_utf8(name).c_str()));
  const DWORD error = GetLastError();
  // Without a handle, only a denied access shows that the name exists.
  held.already_existed = held.handle ? error == ERROR_ALREADY_EXISTS : error == ERROR_ACCESS_DENIED;
  return held;
}

}  // namespace setup
