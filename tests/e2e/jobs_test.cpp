// The one job of the shipped executable, started as deployment scripts
// start it: two first installs at once leave one installation; a folder
// named with /dir= is checked, taken in its normal form and, when it was
// there before, left at the uninstall.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "base/path.h"
#include "base/utf.h"
#include "jobs/folder_check.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "support/product_test.h"
#include "sys/files.h"
#include "sys/folders.h"
#include "sys/named_mutex.h"
#include "sys/product.h"
#include "text/text.h"

namespace setup {
namespace {

using namespace testing_support;

class JobsTest : public ProductTest {
 protected:
  void TearDown() override {
    (void)remove_folder_tree(games);
    for (const std::string& log : {log_a, log_b}) DeleteFileW(utf16_from_utf8(log).c_str());
    ProductTest::TearDown();
  }

  DWORD run_setup(std::vector<std::string> args, DWORD timeout_ms = 120000) {
    const auto r = run_and_wait(Launch{setup_exe(), std::move(args)}, timeout_ms);
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timed_out);
    return r.exit_code;
  }
  bool log_has(const std::string& log, const std::string& line) {
    return read_text(log).find(line + "\r\n") != std::string::npos;
  }
  std::string registered() { return utf8_from_utf16(uninstall_value("InstallLocation").value_or(RegValue{}).text); }

  std::string games = join_path(folders.local_app_data, "Games");
  std::string chosen = join_path(games, "Velmora DPS Meter");
  std::string log_a = join_path(folders.local_app_data, "jobs-a.log");
  std::string log_b = join_path(folders.local_app_data, "jobs-b.log");
};

// Both setups wait on the lock another transaction holds; which of them
// gets it first is the system's choice. The first installs, the second
// finds that installation and updates it where it is.
TEST_F(JobsTest, TwoFirstInstallsStartedTogetherLeaveOneInstallation) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    OwnedMutex lock(own_named_mutex(SETUP_TRANSACTION_MUTEX, 0).owned);
    ASSERT_TRUE(lock);
    HANDLE with_dir = start_process(Launch{setup_exe(), {"/S", "/dir=" + chosen, "/log=" + log_a}});
    HANDLE plain = start_process(Launch{setup_exe(), {"/S", "/log=" + log_b}});
    ASSERT_TRUE(with_dir && plain);
    lock = OwnedMutex();
    for (HANDLE process : {with_dir, plain}) {
      EXPECT_EQ(WaitForSingleObject(process, 120000), WAIT_OBJECT_0);
      DWORD code = 99;
      GetExitCodeProcess(process, &code);
      EXPECT_EQ(code, 0u);
      CloseHandle(process);
    }
    const bool in_chosen = exists(join_path(chosen, APP_EXE)), in_default = exists(app);
    EXPECT_NE(in_chosen, in_default) << "installed in the chosen folder " << in_chosen << ", in the default one "
                                     << in_default;
    const std::string used = in_chosen ? chosen : dir;
    EXPECT_EQ(registered(), used);
    EXPECT_EQ(read_shortcut(start_menu_shortcut_path(folders))->target, join_path(used, APP_EXE));
    EXPECT_EQ(read_shortcut(desktop_shortcut_path(folders))->target, join_path(used, APP_EXE));
    EXPECT_FALSE(exists(in_chosen ? dir : chosen)) << "no second folder";
    const std::string update = "installed already in " + used + ": updating it there";
    EXPECT_NE(log_has(log_a, update), log_has(log_b, update)) << "one of them updated:\n"
                                                             << read_text(log_a) << read_text(log_b);
    ASSERT_EQ(run_setup({"/uninstall", "/S"}), 0u);
    EXPECT_FALSE(exists(used));
    remove_product();
    (void)remove_folder_tree(games);
    for (const std::string& log : {log_a, log_b}) DeleteFileW(utf16_from_utf8(log).c_str());
  }
}

// The folder of a first install that was there before, even empty, stays
// at the uninstall: from the installed uninstaller (which hands its own
// removal to a copy) and from the setup program.
TEST_F(JobsTest, AChosenFolderThatWasThereBeforeStaysAtTheUninstall) {
  for (const bool from_uninstaller : {true, false}) {
    SCOPED_TRACE(from_uninstaller ? "uninstall.exe /S" : "setup /uninstall /S");
    make_folder(chosen);
    ASSERT_EQ(run_setup({"/S", "/dir=" + chosen}), 0u);
    ASSERT_EQ(run_setup({"/S"}), 0u);  // an update
    if (from_uninstaller) {
      ASSERT_EQ(run_and_wait(Launch{join_path(chosen, UNINSTALLER_EXE), {"/S"}}).exit_code, 0u);
    } else {
      ASSERT_EQ(run_setup({"/uninstall", "/S"}), 0u);
    }
    for (int waited = 0; waited < 15000 && exists(join_path(chosen, UNINSTALLER_EXE)); waited += 100) Sleep(100);
    EXPECT_TRUE(exists(chosen));
    EXPECT_EQ(list_tree(chosen), std::vector<std::string>{});
    (void)remove_folder_tree(games);
  }
  // One the install made goes.
  ASSERT_EQ(run_setup({"/S", "/dir=" + chosen}), 0u);
  ASSERT_EQ(run_setup({"/S"}), 0u);
  ASSERT_EQ(run_and_wait(Launch{join_path(chosen, UNINSTALLER_EXE), {"/S"}}).exit_code, 0u);
  for (int waited = 0; waited < 15000 && exists(chosen); waited += 100) Sleep(100);
  EXPECT_FALSE(exists(chosen));
  EXPECT_TRUE(exists(games)) << "its parent was there before";
}

// Refused before anything is written, with the reason in the log: exit 1,
// nothing in the folder, no registration, no shortcut.
TEST_F(JobsTest, FoldersThatAreNeverInstallFoldersAreRefusedBeforeAnythingIsWritten) {
  const std::string others = join_path(games, "Other Program");
  make_folder(others);
  write_bytes(join_path(others, "Uninstall.exe"), "MZ another program's uninstaller");
  std::string long_folder = games;
  while (long_folder.size() < 310) long_folder = join_path(long_folder, std::string(30, 'x'));
  wchar_t windows[MAX_PATH] = {};
  ASSERT_GT(GetWindowsDirectoryW(windows, MAX_PATH), 0u);
  const std::string windows_dir = utf8_from_utf16(windows);
  const std::string profile = utf8_from_utf16(_wgetenv(L"USERPROFILE"));
  const auto before = list_tree(folders.local_app_data);
  for (const std::string& refused :
       {join_path(profile, "Documents"), folders.desktop, windows_dir, join_path(windows_dir, "System32"),
        std::string("C:\\"), std::string("C:\\Program Files"), join_path(folders.local_app_data, "Programs"), others,
        long_folder,
        std::string("C:\\qa|x")}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(run_setup({"/S", "/dir=" + refused, "/log=" + log_a}), 1u);
    const FolderIssue issue = check_install_folder(refused).issue;
    EXPECT_NE(issue, FolderIssue::None);
    EXPECT_TRUE(log_has(log_a, format_message(Msg::Failed, detect_language(),
                                              refused_folder_text(refused, issue, detect_language()))))
        << read_text(log_a);
    EXPECT_TRUE(log_has(log_a, "exit code 1"));
    DeleteFileW(utf16_from_utf8(log_a).c_str());
    EXPECT_FALSE(uninstall_key_exists());
    EXPECT_FALSE(exists(start_menu_shortcut_path(folders)));
    EXPECT_EQ(read_text(join_path(others, "Uninstall.exe")), "MZ another program's uninstaller");
    EXPECT_EQ(list_tree(folders.local_app_data), before);
  }
  // A folder inside the user's folders is fine, and so is one holding our
  // own uninstaller (a copy of this setup program says what it is).
  const std::string documents_meter = join_path(join_path(profile, "Documents"), "Velmora DPS Meter");
  ASSERT_EQ(run_setup({"/S", "/dir=" + documents_meter}), 0u);
  EXPECT_EQ(registered(), documents_meter);
  ASSERT_EQ(run_setup({"/uninstall", "/S"}), 0u);
  EXPECT_FALSE(exists(documents_meter));
  make_folder(chosen);
  ASSERT_TRUE(CopyFileW(utf16_from_utf8(setup_exe()).c_str(), utf16_from_utf8(join_path(chosen, "UNINSTALL.EXE")).c_str(),
                        FALSE));
  EXPECT_EQ(run_setup({"/S", "/dir=" + chosen}), 0u);
}

// The folder is written and registered in its normal form, so the
// uninstall finds and removes what the install made.
TEST_F(JobsTest, AChosenFolderIsUsedInItsNormalForm) {
  const std::string given = join_path(games, "qa\\..\\Velm\\sub\\..\\\\Meter\\");
  const std::string normal = join_path(games, "Velm\\Meter");
  ASSERT_EQ(run_setup({"/S", "/dir=" + given}), 0u);
  EXPECT_EQ(registered(), normal);
  EXPECT_EQ(read_shortcut(start_menu_shortcut_path(folders))->target, join_path(normal, APP_EXE));
  EXPECT_EQ(read_shortcut(desktop_shortcut_path(folders))->target, join_path(normal, APP_EXE));
  ASSERT_EQ(run_setup({"/uninstall", "/S"}), 0u);
  EXPECT_FALSE(exists(start_menu_shortcut_path(folders)));
  EXPECT_FALSE(exists(desktop_shortcut_path(folders)));
  EXPECT_FALSE(exists(normal));
}

}  // namespace
}  // namespace setup
