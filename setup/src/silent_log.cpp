#include "silent_log.h"

#include <cmath>

#include "base/digits.h"
#include "base/utf.h"
#include "sys/files.h"
#include "sys/product.h"

namespace setup {

namespace {

// A line is made in memory before it is written: running out of memory (or
// any other failure) there loses that line and nothing else. The log is the
// one part of a run that must never change how the run ends.
template <class Writing>
void without_failing(Writing&& writing) noexcept {
  try {
    writing();
  } catch (...) {
  }
}

}  // namespace

SilentLog::SilentLog(const std::optional<std::string>& given) noexcept {
  if (!given) return;
  without_failing([&] {
    // A path that cannot be made absolute is used as given: its writes fail
    // or land where Windows puts them, and the run goes on either way.
    path = full_path(*given).value_or(*given);
    lang = detect_language();
  });
}

void SilentLog::write(std::initializer_list<std::string_view> parts) noexcept {
  if (!path) return;
  without_failing([&] {
    SYSTEMTIME now;
    GetSystemTime(&now);
    (void)append_to_file(*path, log_line(now, parts));
  });
}

void SilentLog::write(Msg msg, std::string_view value) noexcept {
  if (path) without_failing([&] { write({format_message(msg, lang, value)}); });
}

void SilentLog::write_start() noexcept {
  if (path) {
    without_failing([&] { write({DISPLAY_NAME, " ", PAYLOAD_VERSION, ": ", utf8_from_utf16(GetCommandLineW())}); });
  }
}

void SilentLog::report(float progress, Msg step) noexcept {
  if (path) {
    without_failing([&] { write({std::to_string(std::lround(progress * 100.0f)), "% ", message_text(step, lang)}); });
  }
}

std::uint32_t SilentLog::exit_with(std::uint32_t code) noexcept {
  if (path) without_failing([&] { write({"exit code ", std::to_string(code)}); });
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
