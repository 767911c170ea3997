// Command lines the program builds split back into exactly its arguments
// under the Windows rules, as the program's own splitter applies them (the
// unit tests hold that splitter to CommandLineToArgvW under Wine), so the
// property is checked natively.
#include "base/argv.h"
#include "fuzz_support.h"

#include <algorithm>

namespace {

std::vector<std::string> windows_split(std::string_view line) {
  return setup::split_command_line(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Whatever any text splits into builds a command line that splits back
  // into the same arguments: the odd shapes the splitter makes (runs of
  // quotes and backslashes) are the ones quoting gets wrong.
  const std::string_view text = fuzz::as_text(data, size);
  const std::vector<std::string> split = windows_split(text);
  if (!split.empty()) {
    const std::vector<std::string> split_args(split.begin() + 1, split.end());
    const std::vector<std::string> rebuilt = windows_split(setup::build_command_line("p", split_args));
    fuzz::check(rebuilt.size() == split.size() && std::equal(split_args.begin(), split_args.end(), rebuilt.begin() + 1),
                "what the splitter returns builds a line that splits back into it");
  }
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
