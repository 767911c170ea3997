#include "install/transaction_lock.h"

#include "sys/named_mutex.h"
#include "sys/os_error.h"
#include "sys/product.h"

namespace setup {

Status run_locked(const std::function<Status()>& transaction, std::uint32_t wait_ms) {
  const MutexWait lock = own_named_mutex(SETUP_TRANSACTION_MUTEX, wait_ms);
  if (!lock.owned) {
    // The system's own words for "another installation is in progress".
    const DWORD code = lock.error == ERROR_TIMEOUT ? static_cast<DWORD>(ERROR_INSTALL_ALREADY_RUNNING) : lock.error;
    return path_failure(SETUP_TRANSACTION_MUTEX, code);
  }
  return transaction();
}

}  // namespace setup
