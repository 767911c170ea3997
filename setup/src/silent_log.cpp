#include "silent_log.h"

#include <cmath>

#include "base/digits.h"
#include "sys/files.h"

namespace setup {

SilentLog::SilentLog(const std::optional<std::string>& given) {
  if (!given) return;
  // A path that cannot be made absolute is used as given: its writes fail
  // or land where Windows puts them, and the run goes on either way.
  path = full_path(*given).value_or(*given);
  lang = detect_language();
}

void SilentLog::write(std::initializer_list<std::string_view> parts) {
  if (!path) return;
  SYSTEMTIME now;
  GetSystemTime(&now);
  (void)append_to_file(*path, log_line(now, parts));
}

void SilentLog::write(Msg msg, std::string_view value) {
  if (path) write({format_message(msg, lang, value)});
}

void SilentLog::report(float progress, Msg step) {
  if (path) write({std::to_string(std::lround(progress * 100.0f)), "% ", message_text(step, lang)});
}

std::uint32_t SilentLog::exit_with(std::uint32_t code) {
  if (path) write({"exit code ", std::to_string(code)});
  return code;
}

std::string log_line(const SYSTEMTIME& utc, std::initializer_list<std::string_view> parts) {
  std::string line = decimal_text(utc.wYear, 4) + "-" + decimal_text(utc.wMonth, 2) + "-" + decimal_text(utc.wDay, 2) +
                     "T" + decimal_text(utc.wHour, 2) + ":" + decimal_text(utc.wMinute, 2) + ":" +
                     decimal_text(utc.wSecond, 2) + "." + decimal_text(utc.wMilliseconds, 3) + "Z  ";
  for (const std::string_view part : parts) line.append(part);
  line.append("\r\n");
  return line;
}

}  // namespace setup
