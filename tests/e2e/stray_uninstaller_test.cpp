// A copy of the uninstaller in another folder (a backup of the install
// folder) run silently: it removes its own folder and leaves the registered
// installation, its shortcuts and its running application alone.
#include <gtest/gtest.h>

#include "base/path.h"
#include "base/utf.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "sys/product.h"
#include "sys/running_app.h"
#include "sys/shortcut.h"

namespace setup {
namespace {

using namespace testing_support;

class StrayUninstallerTest : public testing::Test {
 protected:
  void SetUp() override {
    remove_product();
    ASSERT_EQ(run_and_wait(Launch{setup_exe(), {"/S"}}).exit_code, 0u);
    make_folder(backup);
    for (const auto name : {APP_EXE, UNINSTALLER_EXE}) {
      ASSERT_TRUE(CopyFileW(utf16_from_utf8(join_path(dir, name)).c_str(),
                            utf16_from_utf8(join_path(backup, name)).c_str(), FALSE));
    }
  }
  void TearDown() override {
    end_running_app(dir);
    for (const auto name : {APP_EXE, UNINSTALLER_EXE}) DeleteFileW(utf16_from_utf8(join_path(backup, name)).c_str());
    RemoveDirectoryW(utf16_from_utf8(backup).c_str());
    remove_product();
  }

  DWORD run_backup_uninstaller() {
    const auto r = run_and_wait(Launch{join_path(backup, UNINSTALLER_EXE), {"/S"}});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timed_out);
    return r.exit_code;
  }

  UserFolders folders = user_folders();
  std::string dir = default_install_dir(folders);
  std::string backup = join_path(folders.local_app_data, "Meter Backup");
};

TEST_F(StrayUninstallerTest, RemovesItsOwnFolderAndLeavesTheRegisteredInstallation) {
  HANDLE app = start_process(Launch{join_path(dir, APP_EXE), {}, {}, dir});
  ASSERT_TRUE(app);
  for (int i = 0; i < 200 && find_running_app(dir).empty(); ++i) Sleep(25);
  ASSERT_FALSE(find_running_app(dir).empty());

  EXPECT_EQ(run_backup_uninstaller(), 0u);
  // The folder stays: no install made it.
  EXPECT_EQ(list_tree(backup), std::vector<std::string>{}) << "its own files are gone";

  // Not asked to quit: the stand-in exits at once when it is.
  EXPECT_EQ(WaitForSingleObject(app, 500), static_cast<DWORD>(WAIT_TIMEOUT)) << "the real application still runs";
  CloseHandle(app);
  EXPECT_TRUE(uninstall_key_exists());
  EXPECT_EQ(utf8_from_utf16(uninstall_value("InstallLocation")->text), dir);
  EXPECT_EQ(read_shortcut(start_menu_shortcut_path(folders))->target, join_path(dir, APP_EXE));
  EXPECT_EQ(read_shortcut(desktop_shortcut_path(folders))->target, join_path(dir, APP_EXE));
  EXPECT_EQ(list_tree(dir), (std::vector<std::string>{std::string(UNINSTALLER_EXE), std::string(APP_EXE)}));
}

// What belongs to the backup folder, or to no folder at all, does go: a
// registration without a location, a shortcut file that is no readable
// shortcut and one that starts the backup's application.
TEST_F(StrayUninstallerTest, RemovesWhatNoOtherFolderClaims) {
  set_uninstall_string("InstallLocation", L"");
  write_bytes(start_menu_shortcut_path(folders), "not a shortcut");
  ASSERT_TRUE(create_shortcut(desktop_shortcut_path(folders), join_path(backup, APP_EXE), backup, DISPLAY_NAME).ok());

  EXPECT_EQ(run_backup_uninstaller(), 0u);
  EXPECT_EQ(list_tree(backup), std::vector<std::string>{});
  EXPECT_FALSE(uninstall_key_exists());
  EXPECT_FALSE(exists(start_menu_shortcut_path(folders)));
  EXPECT_FALSE(exists(desktop_shortcut_path(folders)));
  EXPECT_EQ(list_tree(dir), (std::vector<std::string>{std::string(UNINSTALLER_EXE), std::string(APP_EXE)}))
      << "the installed files are not the backup's";
}

}  // namespace
}  // namespace setup
