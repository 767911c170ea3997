// The command line: options, the one mode of a run, and its exit codes.
//
// Options start with '-' or '/' and are matched whole after ASCII letters are
// folded to lower case, so /S, -Silent and /UNINSTALL work. Anything else is
// ignored without a message. "_wait" and "_cleanup" take the next argument as
// their value whatever it looks like; they are used by the uninstaller's
// temporary copy. "log=" and "dir=" carry their value in the same argument,
// after the equals sign, exactly as given (not folded); for either the last
// occurrence decides, and an empty value is none. Quoting is the splitter's:
// "/dir=C:\A B" and /dir="C:\A B" both arrive as /dir=C:\A B.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace setup {

struct CommandLine {
  bool uninstall = false;                  // /u, /uninstall
  bool silent = false;                     // /s, /quiet, /silent
  bool run = false;                        // /run
  bool passive = false;                    // /passive: the window without questions (/S wins)
  std::optional<std::uint32_t> wait_pid;   // /_wait <decimal process id>
  // /_cleanup <folder>, kept in the exact UTF-16 form Windows delivered, so a
  // folder whose name is not valid Unicode still names the same folder.
  std::optional<std::wstring> cleanup_dir;
  // /log=<file>: the log of a silent run; an empty value is no log.
  std::optional<std::string> log_path;
  // /dir=<folder>: the install folder of a first install; an update stays
  // where it is, and an uninstall ignores it.
  std::optional<std::string> install_dir;
};

// Parses the arguments after the program name.
CommandLine parse_command_line(std::span<const std::wstring> args);
// An unsigned 32-bit decimal: an optional '+', then digits only.
std::optional<std::uint32_t> parse_process_id(std::string_view text);

namespace mode {
struct Cleanup {
  std::wstring dir;
  std::optional<std::uint32_t> wait_pid;
};
struct Window {
  bool uninstall;
  bool passive;
};
struct SilentUninstall {};
struct SilentInstall {
  bool run;
};
}  // namespace mode

using SetupMode = std::variant<mode::Cleanup, mode::Window, mode::SilentUninstall, mode::SilentInstall>;

// The first that applies: Cleanup when a clean-up folder was given, Window
// when not silent (passive when asked for), then the silent uninstall or
// install. Uninstall mode is the
// option, or else running as the installed uninstaller.
SetupMode choose_mode(const CommandLine& cmd, bool running_as_uninstaller);

enum ExitCode : std::uint32_t {
  EXIT_OK = 0,
  EXIT_FAILED = 1,           // the transaction failed, or the window could not open
  EXIT_NOT_INSTALLED = 2,    // silent uninstall with nothing to uninstall
};

}  // namespace setup
