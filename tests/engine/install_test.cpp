// The install transaction run in this process, against Wine's real file
// system, registry and shell links.
#include "install/install.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "base/path.h"
#include "base/utf.h"
#include "install/payload.h"
#include "support/fixtures.h"
#include "support/product_test.h"
#include "sys/files.h"
#include "sys/product.h"

namespace setup {
namespace {

using namespace testing_support;

// Calls the install transaction and the file replacement routines directly, so that a test can
// hand in its own progress sink and its own pause function. The sink records the reports in order,
// and the pause function counts the retries without sleeping. A transaction makes the folder,
// writes the two executables through a ".new" sibling, then creates the shortcuts and registers
// last; the failure tests check that nothing after the failing step was done. The product's paths
// come from the base fixture.
class InstallTest : public ProductTest {
 protected:
  RecordingSink sink;
};

// Checks the form of an error, "path: message (os error N)", and leaves the message open because
// the system's wording depends on its language. The search from position 0 makes the path a
// prefix, not just a part of the text.
void expect_path_error(const std::string& text, const std::string& path) {
  EXPECT_EQ(text.rfind(path + ": ", 0), 0u) << text;
  EXPECT_NE(text.find(" (os error "), std::string::npos) << text;
  EXPECT_EQ(text.back(), ')') << text;
}

TEST_F(InstallTest, FreshInstallWritesEverythingAndReportsInOrder) {
  ASSERT_TRUE(run_install({dir, true}, sink).ok());

  EXPECT_EQ(read_bytes(app), read_bytes(stand_in_app_exe()));
  // The running program is this test binary, so here it is the test binary that gets copied as the
  // uninstaller.
  EXPECT_EQ(read_bytes(uninstaller), read_bytes(*running_exe_path())) << "the uninstaller is the running program";
  EXPECT_EQ(list_tree(dir), (std::vector<std::string>{"uninstall.exe", "velmora-dps-meter.exe"}))
      << "no exe.new sibling is left";

  // Fatal, because the loop below indexes five reports without checking.
  ASSERT_EQ(sink.reports.size(), 5u);
  const Report expected[] = {{0.05f, Msg::StepCopyingFiles},
                             {0.45f, Msg::StepCopyingFiles},
                             {0.70f, Msg::StepCreatingShortcuts},
                             {0.90f, Msg::StepRegistering},
                             {1.0f, Msg::StepRegistering}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(sink.reports[i].progress, expected[i].progress);
    EXPECT_EQ(sink.reports[i].step, expected[i].step);
  }

  for (const std::string& link : {start_menu_shortcut_path(folders), desktop_shortcut_path(folders)}) {
    const auto s = read_shortcut(link);
    ASSERT_TRUE(s) << link;
    // The target is compared as a path, since the same file may be spelled in more than one way;
    // the working folder and the icon must come back exactly as given.
    EXPECT_TRUE(same_path(s->target, app)) << s->target;
    EXPECT_EQ(s->working_dir, dir);
    EXPECT_EQ(s->description, DISPLAY_NAME);
    EXPECT_EQ(s->icon_path, app);
    EXPECT_EQ(s->icon_index, 0);
    EXPECT_EQ(s->arguments, "");
    EXPECT_EQ(s->hotkey, 0);
  }
}

TEST_F(InstallTest, RegistersElevenValuesWithTheirTypes) {
  ASSERT_TRUE(run_install({dir, false}, sink).ok());
  // Wine enumerates values sorted by name, so only the set is checked here;
  // the order of writing is checked where the values are built.
  auto names = uninstall_value_names();
  // Sorted by byte value, which puts "URLInfoAbout" before "UninstallString" because a capital R
  // comes before a small n.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"DisplayIcon", "DisplayName", "DisplayVersion", "EstimatedSize", "InstallLocation",
                                      "NoModify", "NoRepair", "Publisher", "QuietUninstallString", "URLInfoAbout",
                                      "UninstallString"}));
  // Returns the text of a string value. A missing value is recorded as a failure and gives an
  // empty text, so the remaining values are still checked. The stored size is in bytes and
  // includes the terminator: "Orvik" takes (5 + 1) * 2 = 12.
  const auto sz = [](const char* name) {
    const auto v = uninstall_value(name);
    EXPECT_TRUE(v && v->type == REG_SZ) << name;
    EXPECT_EQ(v ? v->size : 0, v ? (v->text.size() + 1) * 2 : 0) << name << ": one terminating NUL";
    return v ? utf8_from_utf16(v->text) : std::string();
  };
  EXPECT_EQ(sz("DisplayName"), "Velmora DPS Meter by Orvik");
  EXPECT_EQ(sz("DisplayVersion"), PAYLOAD_VERSION);
  EXPECT_EQ(sz("Publisher"), "Orvik");
  EXPECT_EQ(sz("DisplayIcon"), app);
  EXPECT_EQ(sz("InstallLocation"), dir);
  // The quotes are part of the value: the default folder's name contains spaces, and without
  // quotes the command line would be split at them.
  EXPECT_EQ(sz("UninstallString"), "\"" + uninstaller + "\" /uninstall");
  EXPECT_EQ(sz("QuietUninstallString"), "\"" + uninstaller + "\" /uninstall /S");
  const auto size = uninstall_value("EstimatedSize");
  ASSERT_TRUE(size && size->type == REG_DWORD);
  EXPECT_EQ(size->number, (read_bytes(stand_in_app_exe()).size() + read_bytes(uninstaller).size()) / 1024);
  EXPECT_EQ(uninstall_value("NoModify")->number, 1u);
  EXPECT_EQ(uninstall_value("NoRepair")->type, static_cast<DWORD>(REG_DWORD));
}

TEST_F(InstallTest, NonAsciiFolderIsStoredUnchanged) {
  // Cyrillic and Chinese letters show that the path survives the way into the registry and the
  // file system; passing through a code page that lacks them would lose them.
  const std::string odd = join_path(folders.local_app_data, "\u0418\u0433\u0440\u044B \u6E38\u620F\\Velmora DPS Meter");
  ASSERT_TRUE(run_install({odd, false}, sink).ok());
  EXPECT_EQ(utf8_from_utf16(uninstall_value("InstallLocation")->text), odd);
  EXPECT_EQ(utf8_from_utf16(uninstall_value("DisplayIcon")->text), join_path(odd, APP_EXE));
  EXPECT_TRUE(exists(join_path(odd, APP_EXE)));
  remove_product();
  // RemoveDirectoryW takes only an empty folder, so this has to follow the removal of the
  // product's files.
  RemoveDirectoryW(utf16_from_utf8(odd).c_str());
}

// Another name of a file put at the sibling's name must not lead the write
// into that file: the name goes, and the sibling is made anew. A hard link
// stands for every such name here; a symbolic link takes the same path on
// Windows, but Wine deletes what a Linux symbolic link leads to when asked
// to delete the link.
TEST_F(InstallTest, OtherFilesNameAtTheSiblingsIsReplacedNotWrittenThrough) {
  const std::string outside = join_path(folders.local_app_data, "precious.dat");
  write_bytes(outside, "do not touch");
  make_folder(dir);
  const std::string sibling = with_extension(app, NEW_FILE_EXTENSION);
  // Both names now lead to the same content, so opening the sibling and writing into it would
  // overwrite precious.dat.
  ASSERT_TRUE(CreateHardLinkW(utf16_from_utf8(sibling).c_str(), utf16_from_utf8(outside).c_str(), nullptr))
      << "error " << GetLastError();

  const Status installed = run_install({dir, true}, sink);
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(read_text(outside), "do not touch");
  EXPECT_EQ(read_bytes(app), read_bytes(stand_in_app_exe()));
  // The sibling became the application file, so its name must be free again.
  EXPECT_FALSE(exists(sibling));
  DeleteFileW(utf16_from_utf8(outside).c_str());
}

TEST_F(InstallTest, UpdateKeepsSettingsAndForeignFilesAndFollowsTheDesktopChoice) {
  ASSERT_TRUE(run_install({dir, true}, sink).ok());
  write_bytes(join_path(dir, SETTINGS_FILE), "[overlay]\nopacity=70\n");
  write_bytes(join_path(dir, "fights.log"), "boss 1: 12345 dps\n");
  // The old content makes the check below meaningful: without it, an update that wrote nothing
  // would pass.
  write_bytes(app, "old version");
  // A leftover sibling must neither stop the update nor outlive it.
  write_bytes(join_path(dir, "velmora-dps-meter.exe.new"), "left by a failed run");

  RecordingSink second;
  // The shortcut choice is false this time, after an install that created the desktop shortcut.
  ASSERT_TRUE(run_install({dir, false}, second).ok());
  EXPECT_EQ(read_bytes(app), read_bytes(stand_in_app_exe()));
  EXPECT_EQ(read_text(join_path(dir, SETTINGS_FILE)), "[overlay]\nopacity=70\n");
  EXPECT_EQ(read_text(join_path(dir, "fights.log")), "boss 1: 12345 dps\n");
  EXPECT_FALSE(exists(join_path(dir, "velmora-dps-meter.exe.new")));
  EXPECT_FALSE(exists(desktop_shortcut_path(folders))) << "desktop_shortcut false removes the old one";
  EXPECT_TRUE(exists(start_menu_shortcut_path(folders)));

  // No shortcut to remove: still fine.
  ASSERT_TRUE(run_install({dir, false}, second).ok());
}

TEST_F(InstallTest, TargetHeldOpenFailsAfterTenAttemptsAndLeavesNoSibling) {
  ASSERT_TRUE(run_install({dir, false}, sink).ok());
  // Share mode 0 keeps others from opening, replacing or deleting the application file until the
  // handle is closed. The sibling can still be written, so the error names the target.
  HANDLE held = CreateFileW(utf16_from_utf8(app).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);

  RecordingSink failing;
  std::vector<DWORD> pauses;
  // The callback takes the place of the real waiting, which would come to 10 * 300 ms = 3 seconds.
  const Status result = run_install({dir, false}, failing, inflate_payload, [&](DWORD ms) { pauses.push_back(ms); });
  CloseHandle(held);

  // The handle is closed before this point because a failed ASSERT leaves the test at once and
  // would keep the file locked; the read at the end needs it closed too.
  ASSERT_FALSE(result.ok());
  expect_path_error(result.error(), app);
  EXPECT_EQ(pauses, std::vector<DWORD>(10, 300)) << "ten attempts, 300 ms apart";
  EXPECT_FALSE(exists(app + ".new"));
  // The one report is the 5% one, made before the first executable is written.
  ASSERT_EQ(failing.reports.size(), 1u) << "no report after the failure";
  EXPECT_EQ(read_bytes(app), read_bytes(stand_in_app_exe())) << "the old file is untouched";
}

TEST_F(InstallTest, FolderThatCannotBeCreatedNamesTheInstallFolder) {
  const std::string blocked = join_path(folders.local_app_data, "Blocked");
  write_bytes(blocked, "a file where a folder should go");
  const std::string target = join_path(blocked, "Velmora DPS Meter");
  int pauses = 0;
  // Error 183 is "already exists": the name is taken, but by a file.
  const Status result = run_install({blocked, false}, sink, inflate_payload, [&](DWORD) { ++pauses; });
  // Here the file stands in the parent's place. The error must still name the whole install folder
  // that was asked for, not the part of the path that is in the way.
  const Status nested = run_install({target, false}, sink);
  DeleteFileW(utf16_from_utf8(blocked).c_str());

  ASSERT_FALSE(result.ok());
  expect_path_error(result.error(), blocked);
  EXPECT_NE(result.error().find("(os error 183)"), std::string::npos) << result.error();
  EXPECT_EQ(pauses, 0) << "a file in the folder's place does not go away by waiting";
  ASSERT_FALSE(nested.ok());
  expect_path_error(nested.error(), target);
  EXPECT_FALSE(uninstall_key_exists()) << "nothing after the failure is done";
  EXPECT_FALSE(exists(start_menu_shortcut_path(folders)));
}

// A folder where a shortcut should go: the install ends there, with the
// executables written and nothing registered.
TEST_F(InstallTest, ShortcutThatCannotBeWrittenEndsTheInstallBeforeTheRegistration) {
  const struct {
    const char* name;
    std::string link;
  } cases[] = {
      {"Start menu", start_menu_shortcut_path(folders)},
      {"desktop", desktop_shortcut_path(folders)},
  };
  for (const auto& c : cases) {
    // Clears what the previous round left, so the executables found below were written in this
    // round.
    remove_product();
    // A folder already has the shortcut's name, so no file can be saved there.
    make_folder(c.link);
    const Status result = run_install({dir, true}, sink);
    // Removed before the first ASSERT, which could otherwise leave the folder behind to block
    // later installs.
    RemoveDirectoryW(utf16_from_utf8(c.link).c_str());
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().rfind(c.link, 0), 0u) << c.name << ": " << result.error();
    EXPECT_FALSE(uninstall_key_exists()) << c.name;
    EXPECT_TRUE(exists(app)) << c.name;
    EXPECT_TRUE(exists(uninstaller)) << c.name;
  }
}

TEST_F(InstallTest, WriteReplacingPublishesCompleteFilesOnly) {
  const std::string target = join_path(temp_folder(), "replace-target.exe");
  write_bytes(target, "old");
  // 1 << 20 is 1,048,576 bytes, so a target cut short or still holding the old three bytes cannot
  // match.
  const std::vector<std::uint8_t> bytes(1 << 20, 0xAB);
  ASSERT_TRUE(write_replacing(target, bytes).ok());
  EXPECT_EQ(read_bytes(target), bytes);
  EXPECT_FALSE(exists(target + ".new"));

  // A sibling that cannot be written: the error names the sibling, which was
  // never created, and the target keeps its old content.
  HANDLE held = CreateFileW(utf16_from_utf8(target + ".new").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                            nullptr);
  int pauses = 0;
  const Status failed = write_replacing(target, std::vector<std::uint8_t>{1, 2, 3}, [&](DWORD) { ++pauses; });
  CloseHandle(held);
  ASSERT_FALSE(failed.ok());
  expect_path_error(failed.error(), target + ".new");
  // The sibling is held open by another handle, a state that can pass, so the write is tried again
  // with ten pauses before it gives up.
  EXPECT_EQ(pauses, 10);
  EXPECT_EQ(read_bytes(target), bytes);
  DeleteFileW(utf16_from_utf8(target).c_str());
  // This sibling was created by the test's own handle above, so the test deletes it.
  DeleteFileW(utf16_from_utf8(target + ".new").c_str());
}

// No waiting mends a folder that is not there: the first attempt's error is
// the result, without a pause.
TEST_F(InstallTest, WriteReplacingIntoAMissingFolderFailsAtOnce) {
  const std::string target = join_path(temp_folder(), "no-such-folder\\replace-target.exe");
  int pauses = 0;
  const Status failed = write_replacing(target, std::vector<std::uint8_t>{1, 2, 3}, [&](DWORD) { ++pauses; });
  ASSERT_FALSE(failed.ok());
  expect_path_error(failed.error(), target + ".new");
  // The status carries the system's error number apart from the text, so it can be checked without
  // parsing the message.
  EXPECT_EQ(failed.system_code(), static_cast<std::uint32_t>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(pauses, 0);
}

TEST_F(InstallTest, CopyReplacingCopiesInPiecesAndAMissingSourceFailsAtOnce) {
  const std::string source = join_path(temp_folder(), "copy-source.bin");
  const std::string target = join_path(temp_folder(), "copy-target.exe");
  // 7 << 19 is 3,670,016, which is 3.5 times 1,048,576; the extra 123 bytes make the last piece an
  // odd length.
  std::string content((7 << 19) + 123, '\0');  // three and a half pieces and a bit
  // The division shifts the pattern by one every 4096 bytes: byte 0 is 0, and byte 4096 is 28,673,
  // whose low eight bits are 1. A block written twice in a row would therefore show.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 7 + i / 4096);
  write_bytes(source, content);
  write_bytes(target, "old");
  ASSERT_TRUE(copy_replacing(target, source).ok());
  // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of content.
  EXPECT_TRUE(read_text(target) == content);
  EXPECT_FALSE(exists(target + ".new"));

  int pauses = 0;
  const std::string missing = join_path(temp_folder(), "no-such-source.bin");
  const Status failed = copy_replacing(target, missing, [&](DWORD) { ++pauses; });
  ASSERT_FALSE(failed.ok());
  // The error names the source, not the target or its sibling, since reading is what failed.
  expect_path_error(failed.error(), missing);
  EXPECT_EQ(pauses, 0) << "one attempt, as for a read";
  EXPECT_TRUE(read_text(target) == content);
  EXPECT_FALSE(exists(target + ".new"));
  DeleteFileW(utf16_from_utf8(source).c_str());
  DeleteFileW(utf16_from_utf8(target).c_str());
}

TEST_F(InstallTest, RelativeFolderIsRefusedBeforeAnythingIsWritten) {
  const std::string work = join_path(temp_folder(), "relative-install-work");
  make_folder(work);
  // With an empty folder as the current one, anything written under a path relative to it would
  // show up in the listing below.
  ASSERT_TRUE(SetCurrentDirectoryW(utf16_from_utf8(work).c_str()));
  // The last two only look absolute: a leading backslash depends on the current drive, and
  // "C:Meter" on the current folder of drive C.
  for (const char* relative : {"Velmora DPS Meter", "Programs\\Velmora DPS Meter", "\\Velmora DPS Meter", "C:Meter"}) {
    const Status result = run_install(InstallRequest{relative, true}, sink);
    ASSERT_FALSE(result.ok()) << relative;
    expect_path_error(result.error(), relative);
    EXPECT_NE(result.error().find("(os error 161)"), std::string::npos) << result.error();
  }
  // Not even the 5% report is made, so the refusal comes before the first step.
  EXPECT_TRUE(sink.reports.empty());
  EXPECT_TRUE(list_tree(work).empty());
  EXPECT_FALSE(uninstall_key_exists());
  EXPECT_FALSE(exists(start_menu_shortcut_path(folders)));
  // Windows does not remove a folder that is a process's current one, so the test moves out of it
  // first.
  SetCurrentDirectoryW(utf16_from_utf8(temp_folder()).c_str());
  RemoveDirectoryW(utf16_from_utf8(work).c_str());
}

}  // namespace
}  // namespace setup
