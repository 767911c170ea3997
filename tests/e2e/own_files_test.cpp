// The program's own files in the states other programs leave them in:
// read-only, hidden or system attributes on the executables and on leftover
// "exe.new" siblings, and a file that another process deletes while the
// uninstall is retrying it.
#include <gtest/gtest.h>

#include <thread>

#include "base/path.h"
#include "base/utf.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "sys/files.h"
#include "sys/product.h"

namespace setup {
namespace {

using namespace testing_support;

constexpr DWORD blocking = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

DWORD attributes(const std::string& path) { return GetFileAttributesW(utf16_from_utf8(path).c_str()); }
void set_attributes(const std::string& path, DWORD value) {
  ASSERT_TRUE(SetFileAttributesW(utf16_from_utf8(path).c_str(), value)) << path;
}

class OwnFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    remove_product();
    ASSERT_EQ(run_setup({"/S"}), 0u);
  }
  void TearDown() override {
    for (const auto& name : list_tree(dir)) clear_blocking_attributes(join_path(dir, name));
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
  std::string app = join_path(dir, APP_EXE);
  std::string uninstaller = join_path(dir, UNINSTALLER_EXE);
  std::string settings = join_path(dir, SETTINGS_FILE);
};

struct AttributeCase {
  const char* name;
  DWORD on_executables;  // set on both installed executables
  DWORD on_leftovers;    // set on leftover siblings of both; 0: none left over
};

class AttributesTest : public OwnFilesTest, public testing::WithParamInterface<AttributeCase> {};

// An update replaces the executables whatever their attributes, and what it
// installs carries none of the blocking ones; the uninstall then deletes
// them, again whatever their attributes. The user's read-only settings file
// keeps its attribute and its folder.
TEST_P(AttributesTest, UpdateAndUninstallReplaceAndDeleteTheProgramsOwnFiles) {
  const AttributeCase& c = GetParam();
  write_bytes(settings, "[keep]\n");
  set_attributes(settings, FILE_ATTRIBUTE_READONLY);
  write_bytes(app, "old");
  for (const std::string& exe : {app, uninstaller}) {
    if (c.on_leftovers) {
      const std::string sibling = with_extension(exe, NEW_FILE_EXTENSION);
      write_bytes(sibling, "half");
      set_attributes(sibling, c.on_leftovers);
    }
    if (c.on_executables) set_attributes(exe, c.on_executables);
  }

  ASSERT_EQ(run_setup({"/S"}), 0u);
  EXPECT_EQ(read_bytes(app), read_bytes(stand_in_app_exe()));
  EXPECT_EQ(read_bytes(uninstaller), read_bytes(setup_exe()));
  for (const std::string& exe : {app, uninstaller}) {
    EXPECT_EQ(attributes(exe) & blocking, 0u) << exe;
    EXPECT_FALSE(exists(with_extension(exe, NEW_FILE_EXTENSION)));
  }

  for (const std::string& exe : {app, uninstaller}) set_attributes(exe, c.on_executables | c.on_leftovers);
  EXPECT_EQ(run_setup({"/uninstall", "/S"}), 0u);
  EXPECT_EQ(list_tree(dir), std::vector<std::string>{std::string(SETTINGS_FILE)});
  EXPECT_EQ(attributes(settings) & blocking, static_cast<DWORD>(FILE_ATTRIBUTE_READONLY))
      << "the user's file is not touched";
  EXPECT_FALSE(uninstall_key_exists());
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, AttributesTest,
    testing::Values(AttributeCase{"ReadOnlyExecutables", FILE_ATTRIBUTE_READONLY, 0},
                    AttributeCase{"ProtectedLeftovers", 0, blocking | FILE_ATTRIBUTE_ARCHIVE},
                    AttributeCase{"AllProtected", blocking, blocking | FILE_ATTRIBUTE_ARCHIVE}),
    [](const testing::TestParamInfo<AttributeCase>& param) { return std::string(param.param.name); });

// The installed uninstaller, read-only, removes itself and its folder.
TEST_F(OwnFilesTest, ReadOnlyInstalledUninstallerRemovesItselfAndTheFolder) {
  set_attributes(app, FILE_ATTRIBUTE_READONLY);
  set_attributes(uninstaller, FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(run_and_wait(Launch{uninstaller, {"/S"}}).exit_code, 0u);
  EXPECT_FALSE(exists(dir));
  // The moved uninstaller waits in the temporary folder for the next start,
  // which can delete it only when it is no longer read-only.
  EXPECT_EQ(run_setup({"/uninstall", "/S"}), 2u);
  for (const auto& name : list_tree(temp_folder())) EXPECT_FALSE(name.starts_with(TEMP_COPY_PREFIX)) << name;
}

// The uninstall finds the application, fails to delete it (it is open
// without delete sharing) and retries; meanwhile the process holding it
// deletes it. The next attempt finds nothing: that counts as deleted.
TEST_F(OwnFilesTest, FileDeletedByAnotherProcessDuringTheRetriesCountsAsDeleted) {
  HANDLE held = CreateFileW(utf16_from_utf8(app).c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread holder([&] {
    // The shortcuts go just before the application's deletion starts.
    const std::string shortcut = start_menu_shortcut_path(folders);
    for (int i = 0; i < 400 && exists(shortcut); ++i) Sleep(25);
    Sleep(900);  // about three failed attempts
    FILE_DISPOSITION_INFO dispose{TRUE};
    SetFileInformationByHandle(held, FileDispositionInfo, &dispose, sizeof dispose);
    CloseHandle(held);
  });
  const DWORD code = run_setup({"/uninstall", "/S"});
  holder.join();
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(exists(dir));
}

}  // namespace
}  // namespace setup
