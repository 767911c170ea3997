// Relative folders, which mean whatever the current folder is: the silent
// install refuses one, the uninstall deletes nothing through one, the
// clean-up mode ignores one. Each case puts product files where the relative
// path would lead and checks that they are still there.
#include <gtest/gtest.h>

#include "base/path.h"
#include "base/utf.h"
#include "install/self_removal.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "sys/product.h"

namespace setup {
namespace {

using namespace testing_support;

class RelativePathTest : public testing::Test {
 protected:
  void SetUp() override {
    remove_product();
    make_folder(work);
    make_folder(join_path(work, PRODUCT_NAME));
    write_bytes(join_path(work, relative_app), "old");
    write_bytes(join_path(work, relative_uninstaller), "old");
  }
  void TearDown() override {
    remove_product();
    DeleteFileW(utf16_from_utf8(join_path(work, relative_app)).c_str());
    DeleteFileW(utf16_from_utf8(join_path(work, relative_uninstaller)).c_str());
    RemoveDirectoryW(utf16_from_utf8(join_path(work, PRODUCT_NAME)).c_str());
    RemoveDirectoryW(utf16_from_utf8(work).c_str());
  }

  DWORD run_setup_in(const std::string& working_dir, std::vector<std::string> args) {
    const auto r = run_and_wait(Launch{setup_exe(), std::move(args), {}, working_dir});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timed_out);
    return r.exit_code;
  }

  void expect_untouched(const std::string& folder) {
    EXPECT_EQ(list_tree(join_path(folder, PRODUCT_NAME)),
              (std::vector<std::string>{std::string(UNINSTALLER_EXE), std::string(APP_EXE)}));
    EXPECT_TRUE(read_text(join_path(folder, relative_app)) == "old") << "the application was replaced";
    EXPECT_TRUE(read_text(join_path(folder, relative_uninstaller)) == "old") << "the uninstaller was replaced";
  }

  UserFolders folders = user_folders();
  std::string work = join_path(folders.local_app_data, "Relative Work");
  std::string relative_app = join_path(PRODUCT_NAME, APP_EXE);
  std::string relative_uninstaller = join_path(PRODUCT_NAME, UNINSTALLER_EXE);
};

// A registration with a relative location, and the files it names found
// from the current folder: an update would write there. It exits 1 instead.
TEST_F(RelativePathTest, SilentInstallRefusesARelativeFolder) {
  set_uninstall_string("InstallLocation", utf16_from_utf8(std::string(PRODUCT_NAME)));
  EXPECT_EQ(run_setup_in(work, {"/S"}), 1u);
  expect_untouched(work);
  EXPECT_FALSE(exists(start_menu_shortcut_path(folders))) << "refused before anything was written";
  EXPECT_EQ(utf8_from_utf16(uninstall_value("InstallLocation")->text), PRODUCT_NAME);
}

// The uninstall works from the temporary folder, where a relative location
// would lead; the files there and the registration stay.
TEST_F(RelativePathTest, SilentUninstallDeletesNothingThroughARelativeFolder) {
  const std::string temp = temp_folder();
  make_folder(join_path(temp, PRODUCT_NAME));
  write_bytes(join_path(temp, relative_app), "old");
  write_bytes(join_path(temp, relative_uninstaller), "old");
  set_uninstall_string("InstallLocation", utf16_from_utf8(std::string(PRODUCT_NAME)));

  EXPECT_EQ(run_setup_in(work, {"/uninstall", "/S"}), 1u);
  expect_untouched(work);
  expect_untouched(temp);
  EXPECT_TRUE(uninstall_key_exists());

  DeleteFileW(utf16_from_utf8(join_path(temp, relative_app)).c_str());
  DeleteFileW(utf16_from_utf8(join_path(temp, relative_uninstaller)).c_str());
  RemoveDirectoryW(utf16_from_utf8(join_path(temp, PRODUCT_NAME)).c_str());
}

// A clean-up copy given a relative folder deletes nothing, neither from its
// working folder nor from anywhere else.
TEST_F(RelativePathTest, CleanupModeIgnoresARelativeFolder) {
  // The identity is that of the very uninstaller the relative path leads to.
  const std::string identity =
      identity_argument(file_identity_not_followed(join_path(work, relative_uninstaller)).value());
  EXPECT_EQ(run_setup_in(work, {"/_cleanup", std::string(PRODUCT_NAME), "/_identity", identity}), 0u);
  expect_untouched(work);
  // The same folder named absolutely is cleaned up as always.
  EXPECT_EQ(run_setup_in(work, {"/_cleanup", join_path(work, PRODUCT_NAME), "/_identity", identity}), 0u);
  EXPECT_EQ(list_tree(join_path(work, PRODUCT_NAME)), std::vector<std::string>{std::string(APP_EXE)});
}

}  // namespace
}  // namespace setup
