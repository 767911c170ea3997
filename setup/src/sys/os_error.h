// Error texts for failed Windows calls, in the one form the program uses:
//   "<path>: <system message> (os error <code>)"
// where the message comes from FormatMessageW with trailing white space
// removed.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "base/result.h"

namespace setup {

// "<system message> (os error <code>)".
std::string os_error_text(DWORD code);
// "<what>: " followed by os_error_text(code).
std::string path_error(std::string_view what, DWORD code);
// A failure with path_error's text that keeps the code.
Status path_failure(std::string_view what, DWORD code);
// The system's message for a code, trailing white space removed; empty when
// the system has none.
std::string system_message(DWORD code, HMODULE message_source = nullptr);

}  // namespace setup
