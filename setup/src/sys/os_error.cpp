/*
 * Builds error texts in layers: system_message asks Windows for the sentence, os_error_text adds
 * the code, path_error puts the subject in front, and path_failure wraps the result in a Status.
 */
#include "sys/os_error.h"

#include "base/utf.h"
#include "sys/handles.h"

namespace setup {

std::string system_message(DWORD code, HMODULE message_source) {
  wchar_t* buffer = nullptr;
  // No insert arguments are passed, so placeholders such as %1 must stay as text.
  const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS |
                      (message_source ? FORMAT_MESSAGE_FROM_HMODULE : FORMAT_MESSAGE_FROM_SYSTEM);
  const DWORD length = FormatMessageW(flags, message_source, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  // Owned before the early return below, so the buffer that FormatMessageW allocated is freed on
  // both ways out.
  const UniqueLocalMemory owner(buffer);
  if (length == 0 || !buffer) return {};
  std::wstring_view text(buffer, length);
  while (!text.empty() && iswspace(text.back())) text.remove_suffix(1);
  return utf8_from_utf16(text);
}

std::string os_error_text(DWORD code) {
  std::string message = system_message(code);
  if (message.empty()) message = "Unknown error";
  return message + " (os error " + std::to_string(code) + ")";
}

std::string path_error(std::string_view what, DWORD code) {
  std::string text(what);
  text += ": ";
  text += os_error_text(code);
  return text;
}

Status path_failure(std::string_view what, DWORD code) { return Status::failure(path_error(what, code), code); }

}  // namespace setup
