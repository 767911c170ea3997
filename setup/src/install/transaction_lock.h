// One install or uninstall transaction at a time per Windows logon.
//
// Two setup processes (a double-click twice, a window and a silent run, two
// deployment scripts) would otherwise write the same files and the same
// registration at once: one run's clean-up could delete the other's
// "exe.new" file, and an install and an uninstall could both succeed and
// leave files without a registration. Every transaction therefore runs while
// its thread owns SETUP_TRANSACTION_MUTEX. The caller takes it right before
// the transaction, after it has closed the running application, and it is
// released when the transaction returns. The uninstaller's clean-up copy
// takes it too, after the uninstaller has ended, for deleting the
// uninstaller and the folder; the sweep of stale copies runs only when it
// can take it at once.
#pragma once

#include <cstdint>
#include <functional>

#include "base/result.h"

namespace setup {

// How long a transaction waits for another setup's transaction to end.
inline constexpr std::uint32_t TRANSACTION_LOCK_WAIT_MS = 60000;

// Runs the transaction while the calling thread owns the lock, waiting up to
// wait_ms for it. When another setup still holds it then (or it cannot be
// made), the transaction does not run and the result is
//   "<mutex name>: <system message> (os error <code>)"
// with ERROR_INSTALL_ALREADY_RUNNING for the wait that ran out.
Status run_locked(const std::function<Status()>& transaction, std::uint32_t wait_ms = TRANSACTION_LOCK_WAIT_MS);

}  // namespace setup
