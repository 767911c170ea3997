/*
 * Checks command line building and splitting against Windows itself. Arguments are joined by
 * build_command_line and must come back unchanged from CommandLineToArgvW; the program's own
 * split_command_line must agree with that same function in both its UTF-8 and UTF-16 forms.
 * Hand-picked lines cover the awkward rules for quotes and backslashes, and seeded random ones
 * cover their combinations.
 */
#include "base/argv.h"

#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <random>

#include "base/utf.h"

namespace setup {
namespace {

// Splits a command line as the receiving program does.
std::vector<std::string> split(const std::string& line) {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(utf16_from_utf8(line).c_str(), &count);
  // A failed split yields a null argv and so an empty list, which LocalFree accepts too. The
  // pointers and strings share one allocation, hence the single free after copying.
  std::vector<std::string> out;
  for (int i = 0; argv && i < count; ++i) out.push_back(utf8_from_utf16(argv[i]));
  LocalFree(argv);
  return out;
}

void expect_round_trip(const std::string& program, const std::vector<std::string>& args) {
  const std::string line = build_command_line(program, args);
  std::vector<std::string> expected{program};
  expected.insert(expected.end(), args.begin(), args.end());
  EXPECT_EQ(split(line), expected) << line;
}

TEST(CommandLineQuoting, KnownHardCases) {
  const std::string program = "C:\\Users\\A B\\AppData\\Local\\Temp\\VelmoraDpsMeter-uninstall-42.exe";
  expect_round_trip(program, {"/_cleanup", "C:\\Games\\", "/_wait", "42"});
  expect_round_trip(program, {"C:\\Program Files\\My  Games\\Velmora DPS Meter"});
  // Backslashes are special only in front of a quote: there 2n+1 of them mean n backslashes and a
  // literal quote. The two in a\\"b therefore have to be written as five to survive.
  expect_round_trip(program, {"", "a\"b", "\"", "\\", "\\\\", "a\\\\\"b", "tab\there", "new\nline", "end\\"});
  // The space forces quotes, so the trailing backslash stands right before the closing one and has
  // to be doubled.
  expect_round_trip(program, {"D:\\\u0418\u0433\u0440\u044B\\\u6E38\u620F \\"});
  expect_round_trip("C:\\x.exe", {});
}

// The program's own splitting gives what CommandLineToArgvW gives, for the
// lines where the rules are least obvious and for random lines built from
// the characters that matter to them.
void expect_split_like_windows(const std::string& line) {
  std::vector<std::string> expected = split(line);
  if (line.empty()) expected.clear();  // CommandLineToArgvW gives the executable's path
  EXPECT_EQ(split_command_line(std::string_view(line)), expected) << "[" << line << "]";
  const std::wstring wide = utf16_from_utf8(line);
  std::vector<std::string> from_wide;
  for (const auto& arg : split_command_line(std::wstring_view(wide))) from_wide.push_back(utf8_from_utf16(arg));
  EXPECT_EQ(from_wide, expected) << "[" << line << "] as UTF-16";
}

TEST(CommandLineSplitting, HardCasesSplitLikeWindows) {
  // No expected values are listed because split supplies them. For example, \\"a b" reads as \a b:
  // the pair of backslashes becomes one and the quote opens a quoted part.
  const std::string lines[] = {
      "",
      "setup.exe",
      "\"C:\\Program Files\\setup.exe\" /S /D=C:\\Games",
      "\"C:\\a b\\setup.exe\"/S",
      "\"unterminated program",
      " leading-blank /S",
      "p \"\"",
      "p \"\" \"\"\"\" \"\"\"\"\"\"",
      "p a\"\"b \"a\"\"b\" \"a\"\"\"b\"",
      "p \"\"\"a b\"\"\" c",
      "p \\\\\"a b\" \\\\\\\"c\\ \\\\",
      "p \"C:\\My Games\\\\\" /S",
      "p\tx\t\t\"y\tz\"\t",
      "p trailing-blanks   \t ",
      "p \"open quote never closed",
      "p /log=\"C:\\Logs\\setup \u00E9\u4E2D.txt\" /S",
  };
  for (const auto& line : lines) expect_split_like_windows(line);
}

TEST(CommandLineSplitting, RandomLinesSplitLikeWindows) {
  // The quote is listed twice to be drawn more often. The fixed seed gives the same lines on every
  // run, so a failure can be repeated, and the loop stops at the first failing line.
  const std::string alphabet[] = {"\\", "\"", "\"", " ", "\t", "a", "/", "\u00E9", "\u4E2D"};
  std::mt19937 random(20261221);
  for (int round = 0; round < 3000 && !HasFailure(); ++round) {
    std::string line;
    const int length = static_cast<int>(random() % 16);
    for (int i = 0; i < length; ++i) line += alphabet[random() % std::size(alphabet)];
    expect_split_like_windows(line);
  }
}

TEST(CommandLineQuoting, QuotesOnlyWhenNeeded) {
  EXPECT_EQ(quote_argument("/S"), "/S");
  EXPECT_EQ(quote_argument("C:\\Games\\"), "C:\\Games\\");
  // Without the doubled backslash, the closing quote would be read as a literal one.
  EXPECT_EQ(quote_argument("C:\\My Games\\"), "\"C:\\My Games\\\\\"");
  EXPECT_EQ(quote_argument(""), "\"\"");
  EXPECT_EQ(quote_argument("a\"b"), "\"a\\\"b\"");
}

TEST(CommandLineQuoting, RandomArgumentsRoundTrip) {
  // Arguments built from the characters that matter to the splitting rules.
  const std::string alphabet[] = {"\\", "\\", "\"", " ", "\t", "a", "Z", ":", "/", "\u00E9", "\u4E2D", "\\\\"};
  std::mt19937 random(20261220);
  for (int round = 0; round < 3000; ++round) {
    // Zero to four arguments of zero to eight draws each, so empty lists and empty arguments occur
    // as well.
    std::vector<std::string> args(random() % 5);
    for (auto& arg : args) {
      const int length = static_cast<int>(random() % 9);
      for (int i = 0; i < length; ++i) arg += alphabet[random() % std::size(alphabet)];
    }
    expect_round_trip("C:\\Program Files\\Setup Folder\\setup.exe", args);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace setup
