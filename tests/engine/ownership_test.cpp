// Which install folder an uninstall may remove: only one the install made,
// remembered across updates, and never one that was there before (the
// user's, even empty). And the install's check that a shortcut it wrote
// names the application.
#include <gtest/gtest.h>

#include "base/path.h"
#include "install/folder_ownership.h"
#include "install/install.h"
#include "install/uninstall.h"
#include "support/fixtures.h"
#include "support/product_test.h"
#include "sys/files.h"
#include "sys/os_error.h"
#include "sys/product.h"

namespace setup {
namespace {

using namespace testing_support;

class OwnershipTest : public ProductTest {
 protected:
  void TearDown() override {
    (void)remove_folder_tree(mine);
    ProductTest::TearDown();
  }
  void install_into(const std::string& folder) {
    RecordingSink sink;
    ASSERT_TRUE(run_install({folder, true}, sink).ok());
  }
  void uninstall(const std::string& folder) {
    RecordingSink sink;
    ASSERT_TRUE(run_uninstall(folder, false, sink).ok());
  }

  std::string mine = join_path(folders.local_app_data, "My Meter Folder");
};

TEST_F(OwnershipTest, AFolderTheInstallMadeGoesAlsoAfterUpdates) {
  install_into(dir);
  install_into(dir);  // an update
  install_into(dir);
  uninstall(dir);
  EXPECT_FALSE(exists(dir));
  EXPECT_FALSE(is_own_folder(dir)) << "the record went with the folder";
}

TEST_F(OwnershipTest, AFolderThatWasThereBeforeStaysEvenEmpty) {
  make_folder(mine);
  install_into(mine);
  install_into(mine);
  uninstall(mine);
  EXPECT_TRUE(exists(mine));
  EXPECT_TRUE(list_tree(mine).empty()) << "the program's own files went";
}

// The folder stays while the settings keep it; it is still the program's,
// so a later install and uninstall, with the settings deleted, remove it.
TEST_F(OwnershipTest, AFolderKeptByTheSettingsIsStillTheProgramsForTheNextInstall) {
  install_into(dir);
  write_bytes(join_path(dir, SETTINGS_FILE), "[keep]\n");
  uninstall(dir);
  ASSERT_TRUE(exists(dir));
  EXPECT_TRUE(is_own_folder(dir));
  install_into(dir);
  RecordingSink sink;
  ASSERT_TRUE(run_uninstall(dir, true, sink).ok());
  EXPECT_FALSE(exists(dir));
}

// A shell link takes a target it cannot store and reports success: a
// folder this long gets a Start-menu shortcut without a usable target.
TEST_F(OwnershipTest, AShortcutWhoseTargetDoesNotReadBackFailsTheInstallBeforeTheRegistration) {
  std::string folder = join_path(folders.local_app_data, "Long");
  while (folder.size() < 300) folder = join_path(folder, std::string(40, 'x'));
  RecordingSink sink;
  const Status installed = run_install({folder, false}, sink);
  ASSERT_FALSE(installed.ok()) << "installed into a folder of " << folder.size() << " characters";
  EXPECT_EQ(installed.error(), path_error(start_menu_shortcut_path(folders), ERROR_BAD_PATHNAME));
  EXPECT_FALSE(uninstall_key_exists());
  EXPECT_FLOAT_EQ(sink.reports.back().progress, 0.70f) << "it ended at the shortcuts";
  (void)remove_folder_tree(join_path(folders.local_app_data, "Long"));
}

}  // namespace
}  // namespace setup
