// Command lines the program builds split back into exactly its arguments
// under the Windows rules, as the program's own splitter applies them (the
// unit tests hold that splitter to CommandLineToArgvW under Wine), so the
// property is checked natively.
#include "base/argv.h"
#include "fuzz_support.h"

namespace {

std::vector<std::string> windows_split(std::string_view line) {
  return setup::split_command_line(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Any text splits, and every argument comes from it.
  const std::string_view text = fuzz::as_text(data, size);
  for (const auto& arg : windows_split(text)) fuzz::check(arg.size() <= text.size(), "no argument is longer than its line");
  // A command line never holds NUL; it separates the arguments here.
  const std::vector<std::string> args = fuzz::split_at_nul(text);
  const std::string program = "C:\\Program Files\\Velmora DPS Meter\\uninstall.exe";
  const std::string line = setup::build_command_line(program, args);
  std::vector<std::string> expected{program};
  expected.insert(expected.end(), args.begin(), args.end());
  fuzz::check(windows_split(line) == expected, "the command line splits back into its arguments");
  for (const auto& arg : args) {
    fuzz::check(windows_split("p " + setup::quote_argument(arg)) == std::vector<std::string>{"p", arg},
                "one quoted argument is one argument");
  }
  return 0;
}
