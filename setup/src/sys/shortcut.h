// Shell shortcuts (.lnk), written through the shell-link COM object.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "base/result.h"

namespace setup {

// Writes (or overwrites) a shortcut with exactly these properties: target,
// working folder, description, and the target's first icon. Arguments, hot
// key and show command keep the shell's defaults. The link's folder must
// exist. May be called on any thread: COM is set up and torn down around the
// call. Fails with "<link path>: " and com_error_text of the failing call.
Status create_shortcut(std::string_view link_path, std::string_view target, std::string_view working_dir,
                       std::string_view description);

// The target path stored in an existing shortcut; nothing when the file is
// missing or cannot be read as a shortcut, or names no path. Sets up COM
// around the call like create_shortcut.
std::optional<std::string> shortcut_target(std::string_view link_path);

// Starts COM and creates (and releases) one shell-link object on a thread of
// its own, so that a create_shortcut soon after does not wait for what the
// first use of COM costs: loading the COM and shell DLLs into the process,
// and under Wine starting the RPC service, about 0.3 s. Nothing is written
// and failures are of no interest. The returned thread joins when it is
// destroyed; it is empty (nothing to join) when no thread could be started.
std::jthread warm_up_shortcuts();

// "<message> (0xXXXXXXXX)", or just "0xXXXXXXXX" when there is no message.
// The message is the thread's COM error object's description when there is
// one (restricted details first), else the system's text for the HRESULT.
// Consumes the thread's COM error object.
std::string com_error_text(HRESULT hr);

}  // namespace setup
