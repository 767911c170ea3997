/*
 * Runs argument lists through parse_command_line and compares the resulting CommandLine, then
 * checks how choose_mode turns such a record into one mode. The parser takes the arguments without
 * the program's name, so the cases written as whole command lines go through split_command_line
 * first and drop the first entry. Values come in two ways: /log and /dir carry theirs after an
 * equals sign in the same argument, while the options with an underscore take the next argument.
 * For /log, /dir, /_wait and /_cleanup the last occurrence decides, even when it yields no value.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/argv.h"
#include "base/utf.h"
#include "support/fixtures.h"
#include "sys/os_error.h"
#include "sys/folders.h"

namespace setup {
namespace {

// One row: the arguments and the fields expected from them. The name becomes part of the test's
// name, so it must be unique and hold only letters, digits and underscores.
struct ParseCase {
  const char* name;
  std::vector<std::wstring> args;
  bool uninstall, silent, run;
  std::optional<std::uint32_t> wait_pid;
  // Wide, unlike log_path and install_dir, so that a folder name with an unpaired surrogate, which
  // has no valid UTF-8 form, comes through unchanged.
  std::optional<std::wstring> cleanup_dir;
};

class ParseTest : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReadsOptions) {
  const ParseCase& c = GetParam();
  const CommandLine cmd = parse_command_line(c.args);
  EXPECT_EQ(cmd.uninstall, c.uninstall);
  EXPECT_EQ(cmd.silent, c.silent);
  EXPECT_EQ(cmd.run, c.run);
  EXPECT_EQ(cmd.wait_pid, c.wait_pid);
  EXPECT_EQ(cmd.cleanup_dir, c.cleanup_dir);
}

// Fits both optional columns of the table, as std::nullopt converts to either optional type.
const std::nullopt_t none = std::nullopt;

// Unknown arguments are skipped without an error. An option with a value takes the next argument
// whatever it is: in wait_consumes_option /u is used up as the process id, so uninstall stays
// false and wait_pid is empty. 4294967295 is the largest 32-bit number; one more gives no value,
// but the options after it are still read. In wait_last_decides the unusable x clears the 5 read
// before it.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseTest,
    testing::Values(
        ParseCase{"nothing", {}, false, false, false, none, none},
        ParseCase{"slash_s", {L"/S"}, false, true, false, none, none},
        ParseCase{"dash_silent_mixed_case", {L"-Silent"}, false, true, false, none, none},
        ParseCase{"quiet", {L"/quiet"}, false, true, false, none, none},
        ParseCase{"uninstall_upper", {L"/UNINSTALL"}, true, false, false, none, none},
        ParseCase{"u", {L"-u"}, true, false, false, none, none},
        ParseCase{"silent_run", {L"/silent", L"/run"}, false, true, true, none, none},
        ParseCase{"double_prefix_ignored", {L"--silent"}, false, false, false, none, none},
        ParseCase{"bare_word_ignored", {L"silent"}, false, false, false, none, none},
        ParseCase{"trailing_equals_ignored", {L"/s="}, false, false, false, none, none},
        ParseCase{"unknown_ignored", {L"/verysilent", L"/x", L""}, false, false, false, none, none},
        ParseCase{"lone_prefix_ignored", {L"/", L"-"}, false, false, false, none, none},
        ParseCase{"wait_consumes_option", {L"/_wait", L"/u"}, false, false, false, none, none},
        ParseCase{"wait_plus", {L"/_wait", L"+42", L"/_cleanup", L"C:\\x"}, false, false, false, 42u, L"C:\\x"},
        ParseCase{"wait_max", {L"/_wait", L"4294967295"}, false, false, false, 4294967295u, none},
        ParseCase{"wait_overflow", {L"/_wait", L"4294967296", L"/_cleanup", L"D:\\y"}, false, false, false, none,
                  L"D:\\y"},
        ParseCase{"wait_negative", {L"/_wait", L"-1"}, false, false, false, none, none},
        ParseCase{"wait_sign_alone", {L"/_wait", L"+"}, false, false, false, none, none},
        ParseCase{"wait_empty", {L"/_wait", L""}, false, false, false, none, none},
        ParseCase{"wait_space", {L"/_wait", L" 7"}, false, false, false, none, none},
        ParseCase{"wait_at_end", {L"/_wait"}, false, false, false, none, none},
        ParseCase{"wait_last_decides", {L"/_wait", L"5", L"/_wait", L"x"}, false, false, false, none, none},
        ParseCase{"wait_leading_zeros", {L"/_wait", L"007"}, false, false, false, 7u, none},
        ParseCase{"cleanup_kept_as_received", {L"-_CLEANUP", L"C:\\Users\\A B\\Velmora DPS Meter"}, false, false,
                  false, none, L"C:\\Users\\A B\\Velmora DPS Meter"},
        ParseCase{"cleanup_value_looks_like_option", {L"/_cleanup", L"/s"}, false, false, false, none, L"/s"},
        ParseCase{"cleanup_cleared_at_end", {L"/_cleanup", L"C:\\x", L"/_cleanup"}, false, false, false, none,
                  none},
        ParseCase{"cleanup_unpaired_surrogate_kept", {L"/_cleanup", std::wstring(L"C:\\a\xD800")}, false, false,
                  false, none, std::wstring(L"C:\\a\xD800")},
        ParseCase{"flags_stay_set", {L"/s", L"/s", L"/u", L"/run", L"/u"}, true, true, true, none, none},
        // Folding is ASCII only. Each of these means an option under some
        // other folding: full case folding turns the long s into "s", the
        // simple lower-case mapping (and CharLowerW) the dotted capital I
        // into "i", and upper-casing first the dotless i into "I".
        ParseCase{"long_s_is_not_s", {L"/\x017F"}, false, false, false, none, none},
        ParseCase{"dotted_capital_i_is_not_i", {L"/S\x0130LENT", L"/un\x0130nstall"}, false, false, false, none,
                  none},
        ParseCase{"dotless_i_is_not_i", {L"/qu\x0131et", L"/un\x0131nstall"}, false, false, false, none, none}),
    [](const testing::TestParamInfo<ParseCase>& param_info) { return std::string(param_info.param.name); });

TEST(ParseLog, ValueAfterTheEqualsSignExactlyAsGiven) {
  // The literals with the umlaut are split before "ber" because a hex escape runs on over every
  // hex digit that follows it, and b and e are such digits.
  const struct {
    std::vector<std::wstring> args;
    std::optional<std::string> log_path;
  } cases[] = {
      {{L"/log=C:\\Logs\\Setup.LOG"}, "C:\\Logs\\Setup.LOG"},
      {{L"-LOG=relative.txt"}, "relative.txt"},
      {{L"/Log=C:\\Pfad mit Leerzeichen\\\x00DC" L"ber=1.log"}, "C:\\Pfad mit Leerzeichen\\\xC3\x9C" "ber=1.log"},
      {{L"/log=a.log", L"/log=b.log"}, "b.log"},
      {{L"/log=a.log", L"/log="}, std::nullopt},  // the last decides; empty is no log
      {{L"/log", L"a.log"}, std::nullopt},        // the value is not a separate argument
      {{L"//log=a.log", L"log=a.log", L"/logfile=a.log"}, std::nullopt},
  };
  for (const auto& c : cases) {
    const CommandLine cmd = parse_command_line(c.args);
    EXPECT_EQ(cmd.log_path, c.log_path) << utf8_from_utf16(c.args.front());
    EXPECT_FALSE(cmd.silent || cmd.uninstall || cmd.run) << "no other option is set";
  }
  const CommandLine with_silent = parse_command_line(std::vector<std::wstring>{L"/S", L"/log=x.log"});
  EXPECT_TRUE(with_silent.silent);
  EXPECT_EQ(with_silent.log_path, "x.log");
}

TEST(ParseCleanupHandOff, HandleAndIdentityTakeTheNextArgument) {
  // Four pairs in mixed case and with both prefixes. The last /s is the value of /_Identity and so
  // must not switch on silent as well.
  const CommandLine cmd = parse_command_line(std::vector<std::wstring>{
      L"/_cleanup", L"C:\\x", L"/_wait", L"42", L"-_HANDLE", L"1234", L"/_Identity", L"/s"});
  EXPECT_EQ(cmd.cleanup_dir, L"C:\\x");
  EXPECT_EQ(cmd.wait_pid, 42u);
  EXPECT_EQ(cmd.wait_handle, 1234u);
  EXPECT_EQ(cmd.uninstaller_identity, "/s") << "the value is taken whatever it looks like";
  EXPECT_FALSE(cmd.silent);

  const CommandLine odd = parse_command_line(std::vector<std::wstring>{L"/_handle", L"0x10", L"/_identity"});
  EXPECT_EQ(odd.wait_handle, std::nullopt) << "decimal only";
  EXPECT_EQ(odd.uninstaller_identity, std::nullopt) << "no value at the end";
}

// Zero is a valid result, distinct from the empty optional that stands for unusable text. One
// leading plus is allowed; after it the whole text must be ASCII digits, and a number beyond 32
// bits is refused rather than cut down to fit.
TEST(ParseProcessId, AcceptsOnlyUnsignedDecimal) {
  EXPECT_EQ(parse_process_id("0"), 0u);
  EXPECT_EQ(parse_process_id("+0"), 0u);
  EXPECT_EQ(parse_process_id("12345"), 12345u);
  EXPECT_EQ(parse_process_id("99999999999999999999"), std::nullopt);
  EXPECT_EQ(parse_process_id("++1"), std::nullopt);
  EXPECT_EQ(parse_process_id("1a"), std::nullopt);
  EXPECT_EQ(parse_process_id("0x10"), std::nullopt);
  EXPECT_EQ(parse_process_id("\xEF\xBC\x91"), std::nullopt);  // fullwidth digit one
}

// The same cmd gathers options from step to step, so each new one is tested against those already
// set: silent over the window, then cleanup over silent and uninstall together.
TEST(ChooseMode, FirstRowThatAppliesWins) {
  CommandLine cmd;
  // std::get throws when the variant holds another mode, so these lines check the kind of mode as
  // well as its field.
  EXPECT_FALSE(std::get<mode::Window>(choose_mode(cmd, false)).uninstall);
  EXPECT_TRUE(std::get<mode::Window>(choose_mode(cmd, true)).uninstall);

  cmd.run = true;  // no effect on the window
  EXPECT_FALSE(std::get<mode::Window>(choose_mode(cmd, false)).uninstall);

  cmd.silent = true;
  EXPECT_TRUE(std::get<mode::SilentInstall>(choose_mode(cmd, false)).run);
  EXPECT_TRUE(std::holds_alternative<mode::SilentUninstall>(choose_mode(cmd, true)));
  // Either cause is enough: the line above got the silent uninstall from the second argument, and
  // now the option alone gives it with that argument false.
  cmd.uninstall = true;
  EXPECT_TRUE(std::holds_alternative<mode::SilentUninstall>(choose_mode(cmd, false)));

  cmd.cleanup_dir = L"C:\\Dir";
  cmd.wait_pid = 42;
  const auto cleanup = std::get<mode::Cleanup>(choose_mode(cmd, true));
  EXPECT_EQ(cleanup.dir, L"C:\\Dir");
  EXPECT_EQ(cleanup.wait_pid, 42u);
}


// The deployment switches as a script or a package manager writes them on a
// command line, split by the Windows rules first.
TEST(ParseDeploymentSwitches, ChosenFolderAndPassiveFromWholeCommandLines) {
  const struct {
    const wchar_t* line;
    // Expected as UTF-8: Ü and ï in the wide line become the bytes C3 9C and C3 AF.
    std::optional<std::string> install_dir;
    bool passive, silent;
  } cases[] = {
      {LR"(setup.exe "/dir=C:\Games\Velmora DPS Meter")", R"(C:\Games\Velmora DPS Meter)", false, false},
      {LR"(setup.exe /dir="C:\Games\Velmora DPS Meter" /passive)", R"(C:\Games\Velmora DPS Meter)", true, false},
      {LR"(setup.exe -DIR=D:\Meter\Ünï /PASSIVE)", "D:\\Meter\\\xC3\x9Cn\xC3\xAF", true, false},
      {LR"(setup.exe /Dir=relative\folder -Passive)", R"(relative\folder)", true, false},
      {LR"(setup.exe /dir=C:\A /dir=C:\B)", R"(C:\B)", false, false},      // the last decides
      {LR"(setup.exe /dir=C:\A /dir=)", std::nullopt, false, false},        // empty is none
      {LR"(setup.exe /dir C:\A --passive passive /passive=1)", std::nullopt, false, false},  // none is an option
      {LR"(setup.exe /S /passive /dir=C:\A)", R"(C:\A)", true, true},
      // A folder with a trailing backslash inside quotes: the backslash
      // makes the closing quote literal, and the rest joins the value,
      // which the folder rule then refuses ('"').
      {LR"(setup.exe /dir="C:\Games\" /passive)", R"(C:\Games" /passive)", false, false},
  };
  for (const auto& c : cases) {
    const auto args = split_command_line(std::wstring_view(c.line));
    // The first entry is the program's name, which the parser does not expect. The span only
    // refers to the strings in args, so args has to outlive it.
    const CommandLine cmd = parse_command_line(std::span(args).subspan(1));
    EXPECT_EQ(cmd.install_dir, c.install_dir) << utf8_from_utf16(c.line);
    EXPECT_EQ(cmd.passive, c.passive) << utf8_from_utf16(c.line);
    EXPECT_EQ(cmd.silent, c.silent) << utf8_from_utf16(c.line);
    EXPECT_FALSE(cmd.uninstall || cmd.run || cmd.log_path) << utf8_from_utf16(c.line);
  }
}

// passive is read from the window mode here, for install and uninstall alike. Once silent is set
// the window is no longer chosen, and the second argument still tells silent install from silent
// uninstall.
TEST(ChooseMode, SilentWinsOverPassive) {
  CommandLine cmd;
  cmd.passive = true;
  EXPECT_TRUE(std::get<mode::Window>(choose_mode(cmd, false)).passive);
  EXPECT_TRUE(std::get<mode::Window>(choose_mode(cmd, true)).uninstall);
  cmd.silent = true;
  EXPECT_TRUE(std::holds_alternative<mode::SilentInstall>(choose_mode(cmd, false)));
  EXPECT_TRUE(std::holds_alternative<mode::SilentUninstall>(choose_mode(cmd, true)));
  EXPECT_FALSE(std::get<mode::Window>(choose_mode(CommandLine{}, false)).passive);
}

}  // namespace
}  // namespace setup
