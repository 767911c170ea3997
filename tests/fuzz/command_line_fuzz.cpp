// The command-line parser and the choice of mode, on any arguments Windows
// could deliver (any UTF-16 units, split at NUL units).
#include "base/install_folder.h"
#include "base/utf.h"
#include "command_line.h"
#include "fuzz_support.h"

// Takes the first byte as the uninstaller flag and the rest as arguments, parses them once, and
// derives the mode from the parsed result and the flag. The checks then compare the mode with the
// parsed fields and trace both folders back to the arguments. Arguments holding a non-ASCII unit
// are parsed again singly.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool as_uninstaller = data[0] & 1;
  const std::wstring units = fuzz::utf16_units(fuzz::as_text(data + 1, size - 1));
  std::vector<std::wstring> args;
  // The <= keeps empty pieces: no units give one empty argument, and a trailing NUL adds one. For
  // "a", NUL, "b" start goes 0, 2, 4, and 4 > 3 ends the loop.
  for (std::size_t start = 0; start <= units.size();) {
    const std::size_t end = std::min(units.find(L'\0', start), units.size());
    args.push_back(units.substr(start, end - start));
    start = end + 1;
  }

  const setup::CommandLine cmd = setup::parse_command_line(args);
  const setup::SetupMode mode = setup::choose_mode(cmd, as_uninstaller);
  using namespace setup::mode;
  fuzz::check(std::holds_alternative<Cleanup>(mode) == cmd.cleanup_dir.has_value(),
              "a clean-up folder, and only that, gives the clean-up mode");
  if (const auto* cleanup = std::get_if<Cleanup>(&mode)) {
    fuzz::check(cleanup->dir == *cmd.cleanup_dir && cleanup->wait_pid == cmd.wait_pid,
                "the clean-up mode carries the folder and the id as parsed");
  } else if (!cmd.silent) {
    // holds_alternative comes first because std::get throws on another alternative.
    fuzz::check(std::holds_alternative<Window>(mode) &&
                    std::get<Window>(mode).uninstall == (cmd.uninstall || as_uninstaller) &&
                    std::get<Window>(mode).passive == cmd.passive,
                "without silent the window opens, in uninstall mode for /u or the uninstaller, passive for /passive");
  } else if (cmd.uninstall || as_uninstaller) {
    fuzz::check(std::holds_alternative<SilentUninstall>(mode), "silent and uninstall: the silent uninstall");
  } else {
    fuzz::check(std::holds_alternative<SilentInstall>(mode) && std::get<SilentInstall>(mode).run == cmd.run,
                "silent alone: the silent install, starting the application on /run");
  }
  if (cmd.install_dir) {
    bool found = false;
    // Comparing the end accepts a folder that itself holds an equals sign.
    for (const auto& arg : args) found = found || setup::utf8_from_utf16(arg).ends_with("=" + *cmd.install_dir);
    fuzz::check(!cmd.install_dir->empty() && found, "a chosen folder is the text after an argument's equals sign");
    // What the job does first with it: the normal form, or the reason.
    const setup::FolderText normal = setup::normal_install_folder(*cmd.install_dir, 25);
    // None needs a folder, other reasons an empty one; TooLong passes with either.
    fuzz::check((normal.issue == setup::FolderIssue::None) == !normal.folder.empty() ||
                    normal.issue == setup::FolderIssue::TooLong,
                "a chosen folder gets its normal form or a reason");
  }
  if (cmd.cleanup_dir) {
    bool found = false;
    for (const auto& arg : args) found = found || arg == *cmd.cleanup_dir;
    fuzz::check(found, "the clean-up folder is one of the arguments, unchanged");
  }

  // Folding is ASCII only: an argument with any other unit is no option.
  for (const auto& arg : args) {
    bool non_ascii = false;
    for (const wchar_t unit : arg) non_ascii = non_ascii || unit > 0x7F;
    if (!non_ascii) continue;
    // Parsed alone, so that no other argument can set the options checked. U+017F uppercases to S
    // under Unicode rules, so wider folding could read a lookalike as /passive.
    const std::vector<std::wstring> alone{arg};
    const setup::CommandLine single = setup::parse_command_line(alone);
    fuzz::check(!single.uninstall && !single.silent && !single.run && !single.passive,
                "a non-ASCII argument sets no option");
  }
  return 0;
}
