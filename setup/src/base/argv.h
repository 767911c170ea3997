// Command lines under the Windows rules: building one that CommandLineToArgvW
// (and the C runtime) split back into exactly the given arguments, and
// splitting one exactly as CommandLineToArgvW does, without shell32.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace setup {

// One argument, quoted only when it needs it: empty, or holding white space
// or '"'. Backslashes are doubled only where they precede a '"' or the
// closing quote.
std::string quote_argument(std::string_view arg);

// The program path in plain quotes (the first token is split by simpler
// rules: no escapes, and a path never holds '"'), then each argument quoted.
std::string build_command_line(std::string_view program, const std::vector<std::string>& args);

// The arguments of a command line, the program name first, as
// CommandLineToArgvW gives them. The program name ends at the next quote when
// it starts with one (no escapes in it), else at a blank (space or tab). In
// the arguments, blanks outside quotes separate; 2n backslashes before a
// quote give n and the quote opens or closes quoting, 2n+1 give n and a
// literal quote; other backslashes are literal; inside quotes, a quote
// directly after the closing one is literal, and a third in a row closes
// again. Only ASCII characters matter, so it splits UTF-8 and UTF-16 alike.
// An empty line gives no arguments at all (CommandLineToArgvW would give the
// executable's path).
template <class Char>
std::vector<std::basic_string<Char>> split_command_line(std::basic_string_view<Char> line) {
  using Text = std::basic_string<Char>;
  const auto blank = [](Char c) { return c == Char(' ') || c == Char('\t'); };
  std::vector<Text> out;
  if (line.empty()) return out;
  std::size_t i = 0;
  Text program;
  if (line[0] == Char('"')) {
    for (i = 1; i < line.size() && line[i] != Char('"'); ++i) program.push_back(line[i]);
    if (i < line.size()) ++i;
  } else {
    for (; i < line.size() && !blank(line[i]); ++i) program.push_back(line[i]);
  }
  out.push_back(std::move(program));
  for (;;) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i >= line.size()) return out;
    Text arg;
    int quotes = 0;  // 1 inside quotes; 2 and 3 only while counting a run of quotes
    std::size_t backslashes = 0;
    while (i < line.size() && (quotes != 0 || !blank(line[i]))) {
      const Char c = line[i++];
      if (c == Char('\\')) {
        arg.push_back(c);
        ++backslashes;
        continue;
      }
      if (c != Char('"')) {
        arg.push_back(c);
        backslashes = 0;
        continue;
      }
      arg.resize(arg.size() - backslashes / 2);
      if (backslashes % 2 == 1) {
        arg.back() = Char('"');  // the odd backslash becomes the quote
      } else {
        ++quotes;
      }
      backslashes = 0;
      for (; i < line.size() && line[i] == Char('"'); ++i) {
        if (++quotes == 3) {
          arg.push_back(Char('"'));
          quotes = 0;
        }
      }
      if (quotes == 2) quotes = 0;
    }
    out.push_back(std::move(arg));
  }
}

}  // namespace setup
