// The shipped setup executable run silently, as a script would run it.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "base/argv.h"
#include "base/path.h"
#include "base/utf.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "install/install.h"
#include "sys/existing_install.h"
#include "sys/product.h"
#include "sys/running_app.h"

namespace setup {
namespace {

using namespace testing_support;

// Runs the setup executable as a child process and judges it by its exit code and by what it
// leaves on disk, in the registry, among the shortcuts and in its log. The exit codes met here are
// 0 for success, 1 for a failed install and 2 for an uninstall that finds nothing registered. The
// tests share one default folder and one registration, so they must not run at the same time, and
// the fixture clears the product before and after each of them. Most runs go through run_setup; a
// test that needs an environment variable or a live process launches the executable itself.
class SilentTest : public testing::Test {
 protected:
  // A run that was broken off never reached its TearDown, so the product is removed before a test
  // too.
  void SetUp() override { remove_product(); }
  void TearDown() override {
    // A started application must be gone before its folder can be removed.
    end_running_app(dir);
    remove_product();
  }

  // The checks are EXPECTs because an ASSERT cannot be used in a function that returns a value. A
  // run that failed to start or timed out therefore still returns a code, with the failure already
  // recorded.
  DWORD run_setup(std::vector<std::string> args, std::string working_dir = {}) {
    const auto r = run_and_wait(Launch{setup_exe(), std::move(args), {}, std::move(working_dir)});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timed_out);
    return r.exit_code;
  }

  UserFolders folders = user_folders();
  // Initialised from folders, so it must stay declared after it.
  std::string dir = default_install_dir(folders);
};

TEST_F(SilentTest, InstallsIntoTheDefaultFolderWithBothShortcuts) {
  ASSERT_EQ(run_setup({"/S"}), 0u);
  EXPECT_EQ(read_bytes(join_path(dir, APP_EXE)), read_bytes(stand_in_app_exe()));
  // The uninstaller is the setup program itself under another name, which is why both are compared
  // byte for byte.
  EXPECT_EQ(read_bytes(join_path(dir, UNINSTALLER_EXE)), read_bytes(setup_exe()));
  EXPECT_TRUE(exists(start_menu_shortcut_path(folders)));
  EXPECT_TRUE(exists(desktop_shortcut_path(folders)));
  EXPECT_EQ(utf8_from_utf16(uninstall_value("InstallLocation")->text), dir);
  // The size is in units of 1024 bytes, and the sum is taken before the division: 1000 and 1100
  // bytes give 2100 / 1024 = 2, while dividing each first would give 0 + 1 = 1.
  EXPECT_EQ(uninstall_value("EstimatedSize")->number,
            (read_bytes(stand_in_app_exe()).size() + read_bytes(setup_exe()).size()) / 1024);
  EXPECT_TRUE(find_running_app(dir).empty()) << "/S alone starts nothing";
}

TEST_F(SilentTest, RunStartsTheApplicationAfterTheInstall) {
  // The stand-in writes there how it was started; the setup program runs
  // from another folder than the one the application must start in.
  const std::string report = join_path(temp_folder(), "stand-in-started.txt");
  // A report left by an earlier run would satisfy the loop below before this run's application has
  // written anything.
  DeleteFileW(utf16_from_utf8(report).c_str());
  // The variable is set for the setup process, so the report appears only if setup's environment
  // reaches the application it starts. The long spelling /silent is covered here as well.
  const auto r = run_and_wait(Launch{setup_exe(), {"/silent", "/run"}, {{"VELMORA_STAND_IN_REPORT", report}}});
  ASSERT_EQ(r.exit_code, 0u);
  RunningList running;
  // Setup can exit before the application is found running, so the search is repeated up to 100
  // times, 50 ms apart: about five seconds.
  for (int i = 0; i < 100 && running.empty(); ++i, Sleep(50)) running = find_running_app(dir);
  EXPECT_EQ(running.size(), 1u);
  // The size check above does not end the test, so an empty list can get this far; at() checks the
  // index where [] would not.
  EXPECT_NE(running.at(0), 0u) << "started from the install folder";

  std::string started;
  // The report can exist before it is complete. It holds two lines, the working folder and the
  // command line, so it is read again until both line ends are there.
  for (int i = 0; i < 100 && std::count(started.begin(), started.end(), '\n') < 2; ++i, Sleep(50)) {
    if (exists(report)) started = read_text(report);
  }
  const std::size_t end_of_folder = started.find('\n');
  ASSERT_NE(end_of_folder, std::string::npos) << "the stand-in wrote no report";
  EXPECT_TRUE(same_path(started.substr(0, end_of_folder), dir)) << "working folder " << started.substr(0, end_of_folder);
  // The second line lies between the two line ends. With a folder of 4 characters and the command
  // line "cmd", the line ends are at 4 and 8, and the text is the 8 - 4 - 1 = 3 characters from 5.
  // Without a second line end the length becomes huge and substr takes the rest.
  const std::string command_line = started.substr(end_of_folder + 1, started.find('\n', end_of_folder + 1) - end_of_folder - 1);
  const std::vector<std::string> args = split_command_line(std::string_view(command_line));
  // The program's own name counts as the first argument, so one element means that nothing was
  // passed.
  ASSERT_EQ(args.size(), 1u) << "no arguments: " << command_line;
  EXPECT_TRUE(same_path(args[0], join_path(dir, APP_EXE))) << command_line;
  DeleteFileW(utf16_from_utf8(report).c_str());
}

TEST_F(SilentTest, UpdateKeepsFolderSettingsAndTheUsersShortcutChoice) {
  // An install elsewhere, registered, without a desktop shortcut now.
  const std::string elsewhere = join_path(folders.local_app_data, "Games\\Meter");
  make_folder(elsewhere);
  write_bytes(join_path(elsewhere, APP_EXE), "old");
  write_bytes(join_path(elsewhere, SETTINGS_FILE), "[keep]\n");
  write_bytes(join_path(elsewhere, "history.db"), "mine");
  // The registered location alone makes the next run an update; no other value is set for it.
  set_uninstall_string("InstallLocation", utf16_from_utf8(elsewhere));

  ASSERT_EQ(run_setup({"/S"}), 0u);
  EXPECT_EQ(read_bytes(join_path(elsewhere, APP_EXE)), read_bytes(stand_in_app_exe()));
  EXPECT_EQ(read_text(join_path(elsewhere, SETTINGS_FILE)), "[keep]\n");
  EXPECT_EQ(read_text(join_path(elsewhere, "history.db")), "mine");
  EXPECT_FALSE(exists(desktop_shortcut_path(folders))) << "the user had none";
  EXPECT_FALSE(exists(dir)) << "the default folder was not used";

  // With the desktop shortcut there, an update keeps it.
  write_bytes(desktop_shortcut_path(folders), "");
  ASSERT_EQ(run_setup({"/S"}), 0u);
  // The file put there was empty and thus no shortcut, so being able to read one shows that the
  // update wrote it anew.
  EXPECT_TRUE(read_shortcut(desktop_shortcut_path(folders)));

  remove_product();
  DeleteFileW(utf16_from_utf8(join_path(elsewhere, APP_EXE)).c_str());
}

TEST_F(SilentTest, SpacesOnlyLocationIsAFreshInstall) {
  // The value exists but names no folder. Setup must treat it like a missing one and fall back to
  // the default folder.
  set_uninstall_string("InstallLocation", L"   ");
  ASSERT_EQ(run_setup({"/S"}), 0u);
  EXPECT_TRUE(exists(join_path(dir, APP_EXE)));
  EXPECT_EQ(utf8_from_utf16(uninstall_value("InstallLocation")->text), dir);
}

TEST_F(SilentTest, UninstallWithNothingInstalledExitsTwoAndChangesNothing) {
  // The whole tree is compared, so a stray file or folder made by either refused run would show.
  const auto before = list_tree(folders.local_app_data);
  EXPECT_EQ(run_setup({"/uninstall", "/S"}), 2u);
  EXPECT_EQ(run_setup({"/U", "/QUIET"}), 2u);
  EXPECT_FALSE(uninstall_key_exists());
  EXPECT_EQ(list_tree(folders.local_app_data), before);
}

TEST_F(SilentTest, UninstallFromTheSetupFileRemovesTheInstall) {
  ASSERT_EQ(run_setup({"/S"}), 0u);
  write_bytes(join_path(dir, SETTINGS_FILE), "[keep]\n");
  make_folder(fight_history_dir(folders));
  EXPECT_EQ(run_setup({"/uninstall", "/S"}), 0u);
  // The exact list shows two things: both executables are gone, and the folder stays because the
  // settings file is still in it.
  EXPECT_EQ(list_tree(dir), std::vector<std::string>{"options.ini"}) << "silent uninstall keeps user data";
  EXPECT_TRUE(exists(fight_history_dir(folders)));
  EXPECT_FALSE(uninstall_key_exists());
  EXPECT_FALSE(exists(start_menu_shortcut_path(folders)));
  EXPECT_EQ(run_setup({"/uninstall", "/S"}), 2u) << "nothing is registered any more";
}

TEST_F(SilentTest, FailedInstallExitsWithOne) {
  // A file where the install folder should be: the folder cannot be made.
  make_folder(join_path(folders.local_app_data, PROGRAMS_SUBDIR));
  // The parent folder has to exist first, or this file could not be written on a profile without
  // it.
  write_bytes(dir, "in the way");
  EXPECT_EQ(run_setup({"/S"}), 1u);
  EXPECT_FALSE(uninstall_key_exists());
  EXPECT_FALSE(exists(start_menu_shortcut_path(folders)));
  // No install into the default folder can succeed while this file is there, so the test takes it
  // away itself.
  DeleteFileW(utf16_from_utf8(dir).c_str());
}

// The texts of a log's lines; every line but the ones written before the
// runs must start with a UTC time stamp, which is checked and removed.
std::vector<std::string> log_texts(const std::string& path, std::size_t earlier_lines) {
  static const std::regex stamp("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z  ");
  const std::string content = read_text(path);
  std::vector<std::string> texts;
  std::size_t start = 0;
  // Each pass takes the text up to the next CR LF and goes on two characters after it. For
  // "ab\r\ncd\r\n" start moves from 0 to 4 to 8, which is the size.
  for (std::size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::string line = content.substr(start, end - start);
    if (texts.size() >= earlier_lines) {
      EXPECT_TRUE(std::regex_search(line, stamp)) << line;
      line = std::regex_replace(line, stamp, "");
    }
    texts.push_back(line);
  }
  // A last line without its CR LF is not gathered and leaves start short of the size: "ab\r\ncd"
  // stops at 4 of 6.
  EXPECT_EQ(start, content.size()) << "every line ends with CR LF";
  return texts;
}

// Builds the expected text in the language detected by this process, so the log comparisons hold
// only while the setup process detects the same one.
std::string text(Msg msg, std::string_view value = {}) { return format_message(msg, detect_language(), value); }

TEST_F(SilentTest, LogAppendsALinePerStepOfAnInstallAndAnUninstall) {
  const std::string log = join_path(folders.local_app_data, "setup.log");
  write_bytes(log, "an earlier run\r\n");
  // A log that cannot be written changes nothing: here the path is a folder.
  EXPECT_EQ(run_setup({"/S", "/log=" + folders.local_app_data}), 0u);
  EXPECT_EQ(read_text(log), "an earlier run\r\n");

  // The switch is written with a dash and in capitals here and with a slash and mixed case below;
  // both must be understood.
  ASSERT_EQ(run_setup({"/S", "-LOG=" + log}), 0u);
  // A relative path is taken from the folder the run starts in, although
  // the uninstall moves its current folder to the temporary folder.
  ASSERT_EQ(run_setup({"/uninstall", "/S", "/Log=setup.log"}, folders.local_app_data), 0u);

  const auto lines = log_texts(log, 1);
  // One earlier line, ten for the install (a header and nine steps) and eight for the uninstall (a
  // header and seven steps) make 19. The headers are therefore at 1 and 11.
  ASSERT_EQ(lines.size(), 19u);
  const std::string program = std::string(DISPLAY_NAME) + " " + std::string(PAYLOAD_VERSION) + ": ";
  for (const std::size_t header : {1u, 11u}) {
    EXPECT_EQ(lines[header].rfind(program, 0), 0u) << lines[header];
    EXPECT_NE(lines[header].find("/S"), std::string::npos) << "the command line: " << lines[header];
  }
  // The run with the log found the first run's installation: an update.
  const std::vector<std::string> steps(lines.begin() + 2, lines.begin() + 11);
  // The percentages are the transaction's progress fractions times 100, so 0.05 is logged as 5%. A
  // step's text appears twice where the progress moves within that step.
  EXPECT_EQ(steps, (std::vector<std::string>{text(Msg::Installing) + " " + dir,
                                             "installed already in " + dir + ": updating it there",
                                             "5% " + text(Msg::StepCopyingFiles),
                                             "45% " + text(Msg::StepCopyingFiles),
                                             "70% " + text(Msg::StepCreatingShortcuts),
                                             "90% " + text(Msg::StepRegistering),
                                             "100% " + text(Msg::StepRegistering),
                                             text(Msg::InstallFinished, PAYLOAD_VERSION),
                                             "exit code 0"}));
  const std::vector<std::string> uninstall_steps(lines.begin() + 12, lines.end());
  const std::string uninstalling = text(Msg::Uninstalling);
  EXPECT_EQ(uninstall_steps, (std::vector<std::string>{uninstalling + " " + dir, "10% " + uninstalling,
                                                       "30% " + uninstalling, "70% " + uninstalling,
                                                       "100% " + uninstalling, text(Msg::UninstallFinished),
                                                       "exit code 0"}));
  EXPECT_EQ(lines[0], "an earlier run");
}

TEST_F(SilentTest, LogOfAFailedInstallHoldsTheErrorAsTheWindowShowsIt) {
  make_folder(join_path(folders.local_app_data, PROGRAMS_SUBDIR));
  write_bytes(dir, "in the way");
  const std::string log = join_path(folders.local_app_data, "failed.log");
  ASSERT_EQ(run_setup({"/S", "/log=" + log}), 1u);
  // The same transaction in this process fails with the same error text.
  RecordingSink sink;
  // Must run while the file still blocks the folder. It yields the expected error text without
  // spelling out the system's wording here.
  const Status failed = run_install(InstallRequest{dir, true}, sink);
  ASSERT_FALSE(failed.ok());

  const auto lines = log_texts(log, 0);
  // Also keeps the index size() - 2 below from wrapping round on a short log.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 2], text(Msg::Failed, failed.error()));
  EXPECT_EQ(lines.back(), "exit code 1");
  // A log in a folder that does not exist changes neither outcome nor code.
  EXPECT_EQ(run_setup({"/S", "/log=" + join_path(folders.local_app_data, "no such folder\\failed.log")}), 1u);
  EXPECT_FALSE(exists(join_path(folders.local_app_data, "no such folder")));
  DeleteFileW(utf16_from_utf8(dir).c_str());
}

// Without /S the window opens (here on the harness's X display); closing it
// ends the process with 0 whatever happened inside.
TEST_F(SilentTest, WithoutSilentTheWindowOpensAndClosingItExitsZero) {
  // None of these asks for a silent run: /run alone does not, and neither does the word with two
  // dashes or with none.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/run"}, {"--silent"}, {"silent"}}) {
    DWORD pid = 0;
    HANDLE process = start_process(Launch{setup_exe(), args}, &pid);
    ASSERT_TRUE(process);
    HWND window = nullptr;
    for (int i = 0; i < 200 && !window; ++i, Sleep(50)) {
      // FindWindowW returns only one window of the class, which may belong to another setup
      // process. The walk continues from it until the owning process is the one started here.
      for (HWND w = FindWindowW(L"VelmoraDpsMeterSetup", nullptr); w;
           w = FindWindowExW(nullptr, w, L"VelmoraDpsMeterSetup", nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid) window = w;
      }
    }
    ASSERT_TRUE(window) << "no window for " << args.size() << " arguments";
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    EXPECT_EQ(utf8_from_utf16(title), "Velmora DPS Meter by Orvik \u2014 Setup");
    // Posted, not sent, so a window that hangs cannot block the test; the wait below then ends
    // after 20 seconds.
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
    // Starts at a value that is not expected, so a failed query cannot pass for exit code 0.
    DWORD code = 99;
    GetExitCodeProcess(process, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(process);
  }
  EXPECT_FALSE(uninstall_key_exists()) << "nothing was installed";
}

}  // namespace
}  // namespace setup
