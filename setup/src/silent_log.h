// The log of a silent run, asked for with /log=PATH: deployment tools and
// support read in it why a run ended with its exit code.
//
// Each line is the UTC time to the millisecond, two spaces and one text,
// appended to the file in UTF-8 and ended with CR LF: the start of the run,
// every progress report of the transaction, its outcome (on failure the
// error text exactly as the window shows it, in the window's language) and
// the exit code. The file is opened for each line and closed again, so it is
// never held while the transaction replaces or removes files, also when it
// lies in the install folder. Writing is best effort: a log that cannot be
// written (also for lack of memory, or a path that is a link or another
// file's second name) changes neither what the run does nor its exit code,
// and nothing here throws. Without a
// path nothing is written anywhere. The window never logs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "install/progress.h"
#include "text/text.h"

namespace setup {

// The progress sink of the silent modes; with no path it is as silent as
// SilentSink.
struct SilentLog final : ProgressSink {
  // A relative path is made absolute here, against the current folder at
  // the start, since the uninstall moves the current folder away.
  explicit SilentLog(const std::optional<std::string>& path) noexcept;

  // Appends one line made of the parts (a line break inside a part is kept
  // as it is).
  void write(std::initializer_list<std::string_view> parts) noexcept;
  // Appends the message in the log's language, its placeholder filled.
  void write(Msg msg, std::string_view value = {}) noexcept;
  // The first line of a run: which program, which version, and the command
  // line it was given.
  void write_start() noexcept;
  // "<percent>% <step>".
  void report(float progress, Msg step) noexcept override;
  // Appends "exit code <code>" and returns the code.
  std::uint32_t exit_with(std::uint32_t code) noexcept;

  std::optional<std::string> path;  // absolute; nothing when not logging
  Lang lang = Lang::En;              // the language the window would use
};

// One line of the log: "2026-12-20T11:53:02.123Z  " and the parts, then CR LF.
std::string log_line(const SYSTEMTIME& utc, std::initializer_list<std::string_view> parts);

}  // namespace setup
