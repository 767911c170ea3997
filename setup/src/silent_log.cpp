#include "silent_log.h"

#include <cmath>
#include <cstdio>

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
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04u-%02u-%02uT%02u:%02u:%02u.%03uZ  ", utc.wYear, utc.wMonth, utc.wDay,
                utc.wHour, utc.wMinute, utc.wSecond, utc.wMilliseconds);
  std::string line(stamp);
  for (const std::string_view part : parts) line.append(part);
  line.append("\r\n");
  return line;
}

}  // namespace setup
