// Command lines the program builds split back into exactly its arguments
// under the Windows rules (CommandLineToArgvW and the C runtime), which are
// reimplemented here so the property is checked natively.
#include "base/argv.h"
#include "fuzz_support.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The Windows splitting: the program name ends at the next quote when it
// starts with one (no escapes there), else at a blank. In the arguments, 2n
// backslashes before a quote give n and the quote opens or closes quoting,
// 2n+1 give n and a literal quote; other backslashes are literal; blanks
// outside quotes separate arguments.
std::vector<std::string> windows_split(std::string_view line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  std::string program;
  if (!line.empty() && line[0] == '"') {
    for (i = 1; i < line.size() && line[i] != '"'; ++i) program.push_back(line[i]);
    if (i < line.size()) ++i;
  } else {
    for (; i < line.size() && !is_blank(line[i]); ++i) program.push_back(line[i]);
  }
  out.push_back(program);
  for (;;) {
    while (i < line.size() && is_blank(line[i])) ++i;
    if (i >= line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || !is_blank(line[i]))) {
      std::size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2) {
          arg.push_back('"');
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(backslashes, '\\');
        if (i < line.size() && (quoted || !is_blank(line[i]))) arg.push_back(line[i++]);
      }
    }
    out.push_back(arg);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A command line never holds NUL; it separates the arguments here.
  const std::vector<std::string> args = fuzz::split_at_nul(fuzz::as_text(data, size));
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
