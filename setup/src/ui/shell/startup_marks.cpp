/*
 * Turns the system clock into a Unix time and sends it with the stage's name to the debugger
 * output.
 */
#include "ui/shell/startup_marks.h"

#include <windows.h>

#include <string>

#include "base/digits.h"

namespace setup {

void startup_mark(std::string_view stage) {
  FILETIME now{};
  GetSystemTimePreciseAsFileTime(&now);
  // Widened before the shift, since shifting a 32-bit value by 32 is undefined.
  const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  constexpr unsigned long long unix_epoch = 116444736000000000ULL;  // 1970-01-01 in 100 ns since 1601
  const unsigned long long since_epoch = ticks - unix_epoch;
  // A remainder of 1234567 ticks becomes 123456 microseconds.
  const std::string line = "velmora-startup " + std::string(stage) + " " + decimal_text(since_epoch / 10000000ULL) + "." +
                           decimal_text((since_epoch % 10000000ULL) / 10ULL, 6) + "\n";
  OutputDebugStringA(line.c_str());
}

}  // namespace setup
