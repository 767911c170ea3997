// The shipped setup executable run silently, as a script would run it.
#include <gtest/gtest.h>

#include "base/path.h"
#include "base/utf.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "sys/existing_install.h"
#include "sys/product.h"
#include "sys/running_app.h"

namespace setup {
namespace {

using namespace testing_support;

class SilentTest : public testing::Test {
 protected:
  void SetUp() override { remove_product(); }
  void TearDown() override {
    // A started application must be gone before its folder can be removed.
    end_running_app(dir);
    remove_product();
  }

  DWORD run_setup(std::vector<std::string> args) {
    const auto r = run_and_wait(Launch{setup_exe(), std::move(args)});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timed_out);
    return r.exit_code;
  }

  UserFolders folders = user_folders();
  std::string dir = default_install_dir(folders);
};

TEST_F(SilentTest, InstallsIntoTheDefaultFolderWithBothShortcuts) {
  ASSERT_EQ(run_setup({"/S"}), 0u);
  EXPECT_EQ(read_bytes(join_path(dir, APP_EXE)), read_bytes(stand_in_app_exe()));
  EXPECT_EQ(read_bytes(join_path(dir, UNINSTALLER_EXE)), read_bytes(setup_exe()));
  EXPECT_TRUE(exists(start_menu_shortcut_path(folders)));
  EXPECT_TRUE(exists(desktop_shortcut_path(folders)));
  EXPECT_EQ(utf8_from_utf16(uninstall_value("InstallLocation")->text), dir);
  EXPECT_EQ(uninstall_value("EstimatedSize")->number,
            (read_bytes(stand_in_app_exe()).size() + read_bytes(setup_exe()).size()) / 1024);
  EXPECT_TRUE(find_running_app(dir).empty()) << "/S alone starts nothing";
}

TEST_F(SilentTest, RunStartsTheApplicationAfterTheInstall) {
  ASSERT_EQ(run_setup({"/silent", "/run"}), 0u);
  RunningList running;
  for (int i = 0; i < 100 && running.empty(); ++i, Sleep(50)) running = find_running_app(dir);
  EXPECT_EQ(running.size(), 1u);
  EXPECT_NE(running.at(0), 0u) << "started from the install folder";
}

TEST_F(SilentTest, UpdateKeepsFolderSettingsAndTheUsersShortcutChoice) {
  // An install elsewhere, registered, without a desktop shortcut now.
  const std::string elsewhere = join_path(folders.local_app_data, "Games\\Meter");
  make_folder(elsewhere);
  write_bytes(join_path(elsewhere, APP_EXE), "old");
  write_bytes(join_path(elsewhere, SETTINGS_FILE), "[keep]\n");
  write_bytes(join_path(elsewhere, "history.db"), "mine");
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
  EXPECT_TRUE(read_shortcut(desktop_shortcut_path(folders)));

  remove_product();
  DeleteFileW(utf16_from_utf8(join_path(elsewhere, APP_EXE)).c_str());
}

TEST_F(SilentTest, SpacesOnlyLocationIsAFreshInstall) {
  set_uninstall_string("InstallLocation", L"   ");
  ASSERT_EQ(run_setup({"/S"}), 0u);
  EXPECT_TRUE(exists(join_path(dir, APP_EXE)));
  EXPECT_EQ(utf8_from_utf16(uninstall_value("InstallLocation")->text), dir);
}

TEST_F(SilentTest, UninstallWithNothingInstalledExitsTwoAndChangesNothing) {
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
  EXPECT_EQ(list_tree(dir), std::vector<std::string>{"options.ini"}) << "silent uninstall keeps user data";
  EXPECT_TRUE(exists(fight_history_dir(folders)));
  EXPECT_FALSE(uninstall_key_exists());
  EXPECT_FALSE(exists(start_menu_shortcut_path(folders)));
  EXPECT_EQ(run_setup({"/uninstall", "/S"}), 2u) << "nothing is registered any more";
}

TEST_F(SilentTest, FailedInstallExitsWithOne) {
  // A file where the install folder should be: the folder cannot be made.
  make_folder(join_path(folders.local_app_data, PROGRAMS_SUBDIR));
  write_bytes(dir, "in the way");
  EXPECT_EQ(run_setup({"/S"}), 1u);
  EXPECT_FALSE(uninstall_key_exists());
  EXPECT_FALSE(exists(start_menu_shortcut_path(folders)));
  DeleteFileW(utf16_from_utf8(dir).c_str());
}

// Without /S the window opens (here on the harness's X display); closing it
// ends the process with 0 whatever happened inside.
TEST_F(SilentTest, WithoutSilentTheWindowOpensAndClosingItExitsZero) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"/run"}, {"--silent"}, {"silent"}}) {
    DWORD pid = 0;
    HANDLE process = start_process(Launch{setup_exe(), args}, &pid);
    ASSERT_TRUE(process);
    HWND window = nullptr;
    for (int i = 0; i < 200 && !window; ++i, Sleep(50)) {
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
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForSingleObject(process, 20000), WAIT_OBJECT_0);
    DWORD code = 99;
    GetExitCodeProcess(process, &code);
    EXPECT_EQ(code, 0u);
    CloseHandle(process);
  }
  EXPECT_FALSE(uninstall_key_exists()) << "nothing was installed";
}

}  // namespace
}  // namespace setup
