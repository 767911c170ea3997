// The uninstall transaction run in this process (which is not the installed
// uninstaller, so it deletes the uninstaller directly).
#include "install/uninstall.h"

#include <gtest/gtest.h>

#include "base/path.h"
#include "base/utf.h"
#include "install/install.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "sys/files.h"
#include "sys/product.h"
#include "sys/registry.h"

namespace setup {
namespace {

using namespace testing_support;

class UninstallTest : public testing::Test {
 protected:
  void SetUp() override {
    remove_product();
    RecordingSink install_sink;
    ASSERT_TRUE(run_install({dir, true}, install_sink).ok());
  }
  void TearDown() override { remove_product(); }

  UserFolders folders = user_folders();
  std::string dir = default_install_dir(folders);
  std::string app = join_path(dir, APP_EXE);
  std::string history = fight_history_dir(folders);
  RecordingSink sink;
};

TEST_F(UninstallTest, RemovesEverythingAndTheEmptyFolder) {
  ASSERT_TRUE(run_uninstall(dir, false, sink).ok());
  EXPECT_FALSE(exists(dir));
  EXPECT_FALSE(exists(start_menu_shortcut_path(folders)));
  EXPECT_FALSE(exists(desktop_shortcut_path(folders)));
  EXPECT_FALSE(uninstall_key_exists());
  ASSERT_EQ(sink.reports.size(), 4u);
  const float expected[] = {0.10f, 0.30f, 0.70f, 1.0f};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(sink.reports[i].progress, expected[i]);
    EXPECT_EQ(sink.reports[i].step, Msg::Uninstalling);
  }
  wchar_t cwd[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, cwd);
  EXPECT_TRUE(same_path(utf8_from_utf16(cwd), temp_folder())) << "the process left the install folder";
}

TEST_F(UninstallTest, KeepsSettingsAndFightHistoryUnlessAsked) {
  write_bytes(join_path(dir, SETTINGS_FILE), "[overlay]\n");
  make_folder(join_path(history, "2026-12"));
  write_bytes(join_path(history, "2026-12\\boss.json"), "{}");

  ASSERT_TRUE(run_uninstall(dir, false, sink).ok());
  EXPECT_EQ(list_tree(dir), std::vector<std::string>{"options.ini"}) << "the settings file keeps the folder";
  EXPECT_TRUE(exists(join_path(history, "2026-12\\boss.json")));

  RecordingSink again;
  ASSERT_TRUE(run_uninstall(dir, true, again).ok());
  EXPECT_FALSE(exists(dir));
  EXPECT_FALSE(exists(history));
}

TEST_F(UninstallTest, ForeignFileKeepsTheFolder) {
  write_bytes(join_path(dir, "notes.txt"), "mine");
  ASSERT_TRUE(run_uninstall(dir, true, sink).ok());
  EXPECT_EQ(list_tree(dir), std::vector<std::string>{"notes.txt"});
}

TEST_F(UninstallTest, SiblingsLeftByAnInstallBrokenOffGoAndSoDoesTheFolder) {
  for (const std::string_view exe : {APP_EXE, UNINSTALLER_EXE}) {
    write_bytes(with_extension(join_path(dir, exe), NEW_FILE_EXTENSION), "half written");
  }
  ASSERT_TRUE(run_uninstall(dir, false, sink).ok());
  EXPECT_FALSE(exists(dir));
}

// The fight history is deleted through handles on its folders: read-only
// files and folders inside it (a backup tool's doing) go too.
TEST_F(UninstallTest, ReadOnlyFilesAndFoldersInTheFightHistoryGo) {
  const std::string month = join_path(history, "2026-11");
  make_folder(month);
  write_bytes(join_path(month, "raid.json"), "{}");
  write_bytes(join_path(history, "index.json"), "[]");
  for (const std::string& path : {join_path(month, "raid.json"), join_path(history, "index.json"), month}) {
    ASSERT_TRUE(SetFileAttributesW(utf16_from_utf8(path).c_str(), FILE_ATTRIBUTE_READONLY)) << path;
  }
  ASSERT_TRUE(run_uninstall(dir, true, sink).ok());
  EXPECT_FALSE(exists(history));
}

TEST_F(UninstallTest, SecondRunAfterAPartialOneSucceeds) {
  DeleteFileW(utf16_from_utf8(app).c_str());
  DeleteFileW(utf16_from_utf8(start_menu_shortcut_path(folders)).c_str());
  delete_uninstall_entry();
  ASSERT_TRUE(run_uninstall(dir, true, sink).ok());
  EXPECT_FALSE(exists(dir));
  RecordingSink again;
  EXPECT_TRUE(run_uninstall(dir, true, again).ok()) << "nothing left at all passes too";
}

// A failure while the files go leaves the shortcuts gone but the entry in
// the system's list, from where the uninstall can be run again.
TEST_F(UninstallTest, RunningApplicationFailsAfterRetriesWithShortcutsGoneAndTheEntryKept) {
  DWORD pid = 0;
  HANDLE running = start_process(Launch{app, {}, {}, dir}, &pid);
  ASSERT_TRUE(running);
  Sleep(300);
  int pauses = 0;
  const Status result = run_uninstall(dir, false, sink, [&](DWORD ms) {
    EXPECT_EQ(ms, 300u);
    ++pauses;
  });
  TerminateProcess(running, 0);
  WaitForSingleObject(running, 5000);
  CloseHandle(running);

  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().rfind(app + ": ", 0), 0u) << result.error();
  EXPECT_NE(result.error().find(" (os error "), std::string::npos) << result.error();
  EXPECT_EQ(pauses, 10) << "a running image is busy for a while: every attempt was made";
  EXPECT_FALSE(exists(start_menu_shortcut_path(folders)));
  EXPECT_FALSE(exists(desktop_shortcut_path(folders)));
  EXPECT_TRUE(uninstall_key_exists()) << "the failed uninstall is still listed";
  EXPECT_TRUE(anything_to_uninstall(dir));
  ASSERT_EQ(sink.reports.size(), 2u) << "no report after the failure";
  EXPECT_FLOAT_EQ(sink.reports.back().progress, 0.30f);

  RecordingSink again;
  ASSERT_TRUE(run_uninstall(dir, false, again).ok()) << "run again from the list, it finishes";
  EXPECT_FALSE(uninstall_key_exists());
  EXPECT_FALSE(exists(dir));
}

// A link inside the fight history must never lead the deletion into its
// target. Windows removes such a link as a link; Wine shows a Linux symbolic
// link to a folder as a reparse point it cannot remove, so there the
// deletion fails (naming the history folder) with the target intact.
TEST_F(UninstallTest, LinkInsideFightHistoryIsNeverFollowed) {
  const std::string outside = join_path(folders.local_app_data, "precious");
  make_folder(outside);
  write_bytes(join_path(outside, "keep.txt"), "do not touch");
  make_folder(history);
  write_bytes(join_path(history, "fight.json"), "{}");
  const std::string link = join_path(history, "linked");
  if (!CreateSymbolicLinkW(utf16_from_utf8(link).c_str(), utf16_from_utf8(outside).c_str(),
                           SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
      !exists(link)) {
    // Wine reports success for CreateSymbolicLinkW but makes nothing; a
    // Linux symbolic link is what it shows as a link to a folder.
    const auto unix_link = unix_path(link);
    const auto unix_target = unix_path(outside);
    ASSERT_TRUE(unix_link && unix_target);
    // Wine starts a Linux program without waiting for it: watch for the link.
    const auto ln = run_and_wait(Launch{"", {"/bin/ln", "-s", *unix_target, *unix_link}});
    ASSERT_TRUE(ln.started) << "error " << ln.start_error << " for " << *unix_link;
    for (int i = 0; i < 100 && !exists(join_path(link, "keep.txt")); ++i) Sleep(50);
  }
  ASSERT_TRUE(exists(join_path(link, "keep.txt"))) << "the link leads to the folder outside";
  const Status result = run_uninstall(dir, true, sink);
  EXPECT_EQ(read_text(join_path(outside, "keep.txt")), "do not touch");
  if (result.ok()) {
    EXPECT_FALSE(exists(history));
  } else {
    EXPECT_EQ(result.error().rfind(history + ": ", 0), 0u) << result.error();
  }
  RemoveDirectoryW(utf16_from_utf8(link).c_str());
}

// Whether the registration and the shortcuts belong to the folder being
// removed does not depend on the name the uninstall is given for it.
TEST_F(UninstallTest, TheSameFolderUnderAnotherDriveLetterTakesItsRegistrationAndShortcuts) {
  // The Programs folder under a drive letter of its own.
  const std::string drive = map_drive_to(join_path(folders.local_app_data, PROGRAMS_SUBDIR), 'P');
  ASSERT_FALSE(drive.empty()) << "no drive letter for the Programs folder";
  const std::string same_dir = join_path(drive + "\\", PRODUCT_NAME);
  ASSERT_TRUE(exists(join_path(same_dir, APP_EXE)));
  ASSERT_TRUE(uninstall_key_exists());
  EXPECT_TRUE(anything_to_uninstall(same_dir));

  ASSERT_TRUE(run_uninstall(same_dir, false, sink).ok());
  EXPECT_FALSE(exists(dir));
  EXPECT_FALSE(uninstall_key_exists()) << "the registration names the folder by its other name";
  EXPECT_FALSE(exists(start_menu_shortcut_path(folders)));
  EXPECT_FALSE(exists(desktop_shortcut_path(folders)));
  EXPECT_FALSE(anything_to_uninstall(dir));
  unmap_drive(drive);
}

}  // namespace
}  // namespace setup
