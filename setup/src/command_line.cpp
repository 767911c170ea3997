/*
 * Turns the arguments into a CommandLine record, then picks the run's one mode from it. The parser
 * makes a single pass, matching words on a folded copy of each argument and going back to the
 * original for values. It accepts contradictory options as they come; choose_mode settles them by
 * the order of its tests.
 */
#include "command_line.h"

#include "base/unicode.h"
#include "base/utf.h"

namespace setup {

std::optional<std::uint32_t> parse_process_id(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Comes after the sign is removed, so a lone "+" is not read as 0.
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    // Tested after each digit, so the 64-bit value cannot overflow however long the text is:
    // 4294967295 passes, 4294967296 does not.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

namespace {

// The value of "<word>=<value>": the text after the equals sign of the
// unfolded argument (folding changed ASCII letters only, so it sits at the
// same offset); an empty value is none.
std::optional<std::string> value_after(const std::wstring& arg, std::string_view word) {
  // The 1 stands for the leading '-' or '/': in /dir=C:\A the value starts at byte 5.
  std::string value = utf8_from_utf16(arg).substr(1 + word.size());
  return value.empty() ? std::nullopt : std::optional<std::string>(std::move(value));
}

}  // namespace

CommandLine parse_command_line(std::span<const std::wstring> args) {
  CommandLine cmd;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string arg = to_lower_ascii(utf8_from_utf16(args[i]));
    if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) continue;
    const std::string_view word = std::string_view(arg).substr(1);
    static constexpr std::string_view log_word = "log=";
    static constexpr std::string_view dir_word = "dir=";
    const bool has_value = i + 1 < args.size();
    if (word == "u" || word == "uninstall") {
      cmd.uninstall = true;
    } else if (word == "s" || word == "quiet" || word == "silent") {
      cmd.silent = true;
    } else if (word == "run") {
      cmd.run = true;
    } else if (word == "passive") {
      cmd.passive = true;
    } else if (word == "_wait") {
      // Advancing i keeps the value from being parsed as an option: in "/_wait /s" the /s is
      // consumed, gives no process id, and silent stays false.
      cmd.wait_pid = has_value ? parse_process_id(utf8_from_utf16(args[++i])) : std::nullopt;
    } else if (word == "_cleanup") {
      cmd.cleanup_dir = has_value ? std::optional<std::wstring>(args[++i]) : std::nullopt;
    } else if (word.starts_with(log_word)) {
      cmd.log_path = value_after(args[i], log_word);
    } else if (word.starts_with(dir_word)) {
      cmd.install_dir = value_after(args[i], dir_word);
    }
  }
  return cmd;
}

SetupMode choose_mode(const CommandLine& cmd, bool running_as_uninstaller) {
  // Tested first, so a clean-up folder overrides the silent and uninstall options.
  if (cmd.cleanup_dir) return mode::Cleanup{*cmd.cleanup_dir, cmd.wait_pid};
  const bool uninstall = cmd.uninstall || running_as_uninstaller;
  if (!cmd.silent) return mode::Window{uninstall, cmd.passive};
  if (uninstall) return mode::SilentUninstall{};
  return mode::SilentInstall{cmd.run};
}

}  // namespace setup
