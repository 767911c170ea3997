// The shipped executable with the switches of deployment scripts and package
// managers: /dir= chooses the folder of a first install; an update stays
// where it is installed, and an uninstall ignores the option.
#include <gtest/gtest.h>

#include "base/path.h"
#include "base/utf.h"
#include "jobs/folder_check.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "sys/files.h"
#include "sys/os_error.h"
#include "sys/product.h"
#include "text/text.h"

namespace setup {
namespace {

using namespace testing_support;

class DeployTest : public testing::Test {
 protected:
  void SetUp() override { remove_product(); }
  void TearDown() override {
    remove_product();
    (void)remove_folder_tree(join_path(folders.local_app_data, "Games"));
    DeleteFileW(utf16_from_utf8(log).c_str());
  }

  DWORD run_setup(std::vector<std::string> args, std::string working_dir = {}) {
    const auto r = run_and_wait(Launch{setup_exe(), std::move(args), {}, std::move(working_dir)});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timed_out);
    return r.exit_code;
  }

  bool log_has(const std::string& line) { return read_text(log).find(line + "\r\n") != std::string::npos; }

  static std::string text(Msg msg, std::string_view value = {}) {
    return format_message(msg, detect_language(), value);
  }

  UserFolders folders = user_folders();
  std::string default_dir = default_install_dir(folders);
  std::string chosen = join_path(folders.local_app_data, "Games\\Velmora DPS Meter");
  std::string log = join_path(folders.local_app_data, "deploy.log");
};

TEST_F(DeployTest, ChosenFolderTakesTheFirstInstallOnlyNotTheUpdateNorTheUninstall) {
  ASSERT_EQ(run_setup({"/S", "/DIR=" + chosen}), 0u);
  EXPECT_EQ(read_bytes(join_path(chosen, APP_EXE)), read_bytes(stand_in_app_exe()));
  EXPECT_EQ(utf8_from_utf16(uninstall_value("InstallLocation")->text), chosen);
  EXPECT_EQ(read_shortcut(start_menu_shortcut_path(folders))->target, join_path(chosen, APP_EXE));
  EXPECT_FALSE(exists(default_dir));

  // An update never moves an install: the other folder is ignored, and the
  // log says so.
  write_bytes(join_path(chosen, SETTINGS_FILE), "[keep]\n");
  const std::string other = join_path(folders.local_app_data, "Games\\Elsewhere");
  ASSERT_EQ(run_setup({"/S", "-Dir=" + other, "/log=" + log}), 0u);
  EXPECT_FALSE(exists(other));
  EXPECT_EQ(utf8_from_utf16(uninstall_value("InstallLocation")->text), chosen);
  EXPECT_EQ(read_text(join_path(chosen, SETTINGS_FILE)), "[keep]\n");
  EXPECT_TRUE(log_has("/dir=" + other + " ignored: an update stays where it is installed")) << read_text(log);

  ASSERT_EQ(run_setup({"/uninstall", "/S", "/dir=" + other}), 0u);
  EXPECT_FALSE(exists(join_path(chosen, APP_EXE)));
  EXPECT_FALSE(uninstall_key_exists());
  EXPECT_FALSE(exists(other));
}

// A folder that fails the window's rule or is not absolute: exit 1 before
// anything is written, with the reason in the log.
TEST_F(DeployTest, UnusableChosenFolderFailsBeforeAnythingIsWritten) {
  const std::string work = join_path(folders.local_app_data, "Games");
  make_folder(work);
  const auto before = list_tree(folders.local_app_data);
  for (const std::string bad : {"Velmora DPS Meter", "C:Velmora", "\\Velmora", "C:\\Games|Velmora"}) {
    DeleteFileW(utf16_from_utf8(log).c_str());
    EXPECT_EQ(run_setup({"/S", "/dir=" + bad, "/log=" + log}, work), 1u) << bad;
    EXPECT_FALSE(uninstall_key_exists()) << bad;
    EXPECT_TRUE(log_has(text(Msg::Failed, refused_folder_text(bad, check_install_folder(bad).issue, detect_language()))))
        << read_text(log);
    EXPECT_TRUE(log_has("exit code 1")) << bad;
    DeleteFileW(utf16_from_utf8(log).c_str());
    EXPECT_EQ(list_tree(folders.local_app_data), before) << bad;
  }
}

}  // namespace
}  // namespace setup
