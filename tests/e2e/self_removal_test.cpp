// The installed uninstaller removing itself and its folder.
#include <gtest/gtest.h>

#include <chrono>

#include "base/path.h"
#include "base/utf.h"
#include "install/self_removal.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "sys/product.h"

namespace setup {
namespace {

using namespace testing_support;

// Runs the real setup and uninstaller executables as child processes and checks what they leave on
// disk, in the registry and in the temporary folder. SelfRemovalTest installs silently before each
// test, so there is an uninstaller to start; CleanupWait and the plain tests work on folders and
// files they make themselves. A moved or copied uninstaller carries a process id in its name,
// which ties a file in the temporary folder to the run that left it. The tests share one
// installation and one temporary folder, so two at once would disturb each other.
class SelfRemovalTest : public testing::Test {
 protected:
  void SetUp() override {
    remove_product();
    ASSERT_EQ(run_and_wait(Launch{setup_exe(), {"/S"}}).exit_code, 0u);
  }
  void TearDown() override { remove_product(); }

  // Looks every 100 ms and once more after the last sleep, so 20000 ms means up to 201 looks. Only
  // the sleeps are counted, which makes the real limit a little longer.
  bool gone_within(const std::string& path, int ms) {
    for (int waited = 0; waited < ms; waited += 100, Sleep(100)) {
      if (!exists(path)) return true;
    }
    return !exists(path);
  }

  // Declaration order matters: dir is computed from folders, and uninstaller from dir.
  UserFolders folders = user_folders();
  std::string dir = default_install_dir(folders);
  std::string uninstaller = join_path(dir, UNINSTALLER_EXE);
};

std::vector<std::string> temp_copies(const std::string& folder) {
  std::vector<std::string> copies;
  for (const auto& name : list_tree(folder)) {
    if (is_temp_copy_name(name)) copies.push_back(name);
  }
  return copies;
}

TEST_F(SelfRemovalTest, SameVolumeMovesTheUninstallerToTempAndTheNextStartSweepsIt) {
  // Taken before the run so that the size check below measures what this run adds.
  const auto before = temp_copies(temp_folder());
  const auto r = run_and_wait(Launch{uninstaller, {"/uninstall", "/S"}});
  ASSERT_EQ(r.exit_code, 0u);
  EXPECT_FALSE(exists(dir)) << "the folder is gone when the uninstaller exits";
  const auto after = temp_copies(temp_folder());
  // For process id 4242 this is the prefix followed by 4242.exe, so a leftover of another run
  // cannot pass for this one.
  const std::string expected = std::string(TEMP_COPY_PREFIX) + std::to_string(r.pid) + ".exe";
  EXPECT_EQ(std::count(after.begin(), after.end(), expected), 1) << "the moved uninstaller waits in temp";
  EXPECT_EQ(after.size(), before.size() + 1) << "no second process made a copy";

  // Any later start of the program sweeps it.
  EXPECT_EQ(run_and_wait(Launch{setup_exe(), {"/uninstall", "/S"}}).exit_code, 2u);
  EXPECT_TRUE(temp_copies(temp_folder()).empty());
}

TEST_F(SelfRemovalTest, SettingsFileKeepsTheFolderButTheUninstallerGoes) {
  write_bytes(join_path(dir, SETTINGS_FILE), "[keep]\n");
  ASSERT_EQ(run_and_wait(Launch{uninstaller, {"/uninstall", "/S"}}).exit_code, 0u);
  // A single entry proves both halves: the uninstaller is gone, and the folder stayed because the
  // settings file is in it.
  EXPECT_EQ(list_tree(dir), std::vector<std::string>{"options.ini"});
}

TEST_F(SelfRemovalTest, UninstallerStoredAsUninstallExeInOtherCaseStillUninstalls) {
  const std::string renamed = join_path(dir, "Uninstall.EXE");
  ASSERT_TRUE(MoveFileW(utf16_from_utf8(uninstaller).c_str(), utf16_from_utf8(renamed).c_str()))
      << "the rename failed with system error " << GetLastError();
  // Without /uninstall the file name alone has to select the uninstall. A comparison that minded
  // letter case would install again and leave the application there.
  ASSERT_EQ(run_and_wait(Launch{renamed, {"/S"}}).exit_code, 0u) << "/S alone uninstalls from uninstall.exe";
  EXPECT_FALSE(exists(join_path(dir, APP_EXE)));
  EXPECT_FALSE(uninstall_key_exists());
}

TEST_F(SelfRemovalTest, CopyNamedLikeAnUninstallerButNotExactlyInstalls) {
  // The name ends in uninstall.exe, so a check of the ending alone would take this copy for the
  // uninstaller.
  const std::string copy = join_path(temp_folder(), "my-uninstall.exe");
  ASSERT_TRUE(CopyFileW(utf16_from_utf8(setup_exe()).c_str(), utf16_from_utf8(copy).c_str(), FALSE));
  // SetUp has installed the product already; unless it goes first, finding the application below
  // would prove nothing.
  remove_product();
  ASSERT_EQ(run_and_wait(Launch{copy, {"/S"}}).exit_code, 0u);
  EXPECT_TRUE(exists(join_path(dir, APP_EXE))) << "it installed";
  DeleteFileW(utf16_from_utf8(copy).c_str());
}

TEST_F(SelfRemovalTest, UninstallerFindsItsOwnFolderWhateverTheRegistrySays) {
  set_uninstall_string("InstallLocation", L"C:\\somewhere\\else");
  ASSERT_EQ(run_and_wait(Launch{uninstaller, {"/uninstall", "/S"}}).exit_code, 0u);
  EXPECT_FALSE(exists(dir));
}

// The temporary folder on another volume (a drive letter the test harness
// maps to a folder on another Linux file system): the uninstaller cannot be
// moved there, so a copy of it finishes the job after it has exited.
TEST_F(SelfRemovalTest, OtherVolumeHandsTheJobToACleanUpCopy) {
  const char* drive = std::getenv("VELMORA_SHM_DRIVE");
  if (!drive) GTEST_SKIP() << "needs a second volume from the harness";
  // The backslash is needed: a drive letter and colon alone mean the current folder of that drive.
  const std::string other_temp = std::string(drive) + ":\\";
  // Both variables are set because Windows looks at TMP before TEMP. Only the child process gets
  // them.
  const auto r = run_and_wait(Launch{uninstaller, {"/uninstall", "/S"}, {{"TEMP", other_temp}, {"TMP", other_temp}}});
  ASSERT_EQ(r.exit_code, 0u);
  // The uninstaller has exited by now but its copy may still be working, hence the polling.
  EXPECT_TRUE(gone_within(dir, 20000)) << "the clean-up copy removed the uninstaller and the folder";
  const auto copies = temp_copies(other_temp);
  // The id in the name is that of the uninstaller, not of the copy that finished the job.
  EXPECT_EQ(copies, std::vector<std::string>{std::string(TEMP_COPY_PREFIX) + std::to_string(r.pid) + ".exe"});
  EXPECT_FALSE(uninstall_key_exists());
}

TEST(CleanupMode, FolderWithoutUninstallerIsLeftAlone) {
  const std::string dir = join_path(temp_folder(), "cleanup-target");
  make_folder(dir);
  const auto r = run_and_wait(Launch{setup_exe(), {"-_CLEANUP", dir, "/_wait", "0"}});
  EXPECT_EQ(r.exit_code, 0u);
  EXPECT_TRUE(exists(dir));

  write_bytes(join_path(dir, "uninstall.exe"), "MZ");
  // The switches come in the other order, case and prefix than above and must mean the same.
  EXPECT_EQ(run_and_wait(Launch{setup_exe(), {"/_wait", "999999", "/_cleanup", dir}}).exit_code, 0u);
  EXPECT_FALSE(exists(dir)) << "no process to wait for: deleted at once";
}

// The clean-up copy and the uninstaller it waits for: a process that stays
// alive (fake_app waits for a quit request that never comes) plays the
// uninstaller whose window is still open.
class CleanupWait : public testing::Test {
 protected:
  // The order counts: the clean-up leaves a folder without an uninstaller alone, so the file must
  // exist first, and the waited-for process must run before its id can go on the command line.
  void SetUp() override {
    make_folder(dir);
    write_bytes(uninstaller, "MZ");
    waited_for = start_process(Launch{fake_app_exe(), {}}, &waited_pid);
    ASSERT_TRUE(waited_for);
    // Read before the start, so the measured time cannot come out shorter than the wait itself.
    cleanup_started = std::chrono::steady_clock::now();
    cleanup = start_process(Launch{setup_exe(), {"/_cleanup", dir, "/_wait", std::to_string(waited_pid)}});
    ASSERT_TRUE(cleanup);
  }
  void TearDown() override {
    // The clean-up is ended first; otherwise the end of the process it waits for would set it to
    // work during the teardown. A handle is null when SetUp stopped early.
    for (HANDLE process : {cleanup, waited_for}) {
      if (!process) continue;
      TerminateProcess(process, 0);
      WaitForSingleObject(process, 5000);
      CloseHandle(process);
    }
    DeleteFileW(utf16_from_utf8(uninstaller).c_str());
    RemoveDirectoryW(utf16_from_utf8(dir).c_str());
  }

  std::string dir = join_path(temp_folder(), "cleanup-wait");
  std::string uninstaller = join_path(dir, UNINSTALLER_EXE);
  DWORD waited_pid = 0;
  HANDLE waited_for = nullptr;
  HANDLE cleanup = nullptr;
  std::chrono::steady_clock::time_point cleanup_started;
};

TEST_F(CleanupWait, DeletesOnlyOnceTheUninstallerHasExited) {
  EXPECT_EQ(WaitForSingleObject(cleanup, 3000), static_cast<DWORD>(WAIT_TIMEOUT)) << "it did not wait";
  EXPECT_TRUE(exists(uninstaller));
  TerminateProcess(waited_for, 0);
  // 3 s above and 15 s here stay below the half-minute limit, so a clean-up that missed the exit
  // and ran out its wait fails here.
  ASSERT_EQ(WaitForSingleObject(cleanup, 15000), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_FALSE(exists(dir));
}

// Timed against the half minute itself, not the code's constant, so that a
// shortened wait shows here.
TEST_F(CleanupWait, GoesAheadWhenTheUninstallerOutlivesTheWait) {
  ASSERT_EQ(WaitForSingleObject(cleanup, 30000 + 20000), static_cast<DWORD>(WAIT_OBJECT_0))
      << "it waited without limit";
  EXPECT_GE(std::chrono::steady_clock::now() - cleanup_started, std::chrono::seconds(30)) << "it gave up early";
  // A timeout of 0 only asks for the state: the process still lives, so its end was not what let
  // the clean-up go on.
  EXPECT_EQ(WaitForSingleObject(waited_for, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_FALSE(exists(dir)) << "the uninstaller's file was not locked, so it went";
}

TEST(Sweep, LeavesOtherCaseAndDeletesExactNames) {
  const std::string temp = temp_folder();
  // Prefix and extension must match in exact case, while nothing at all may stand between them.
  for (const char* name : {"VelmoraDpsMeter-uninstall-77.exe", "VelmoraDpsMeter-uninstall-.exe",
                           "VelmoraDpsMeter-uninstall-78.EXE", "velmoradpsmeter-uninstall-79.exe"}) {
    write_bytes(join_path(temp, name), "MZ");
  }
  // Exit code 2 means nothing was installed, so the product must be absent here; the sweep runs
  // all the same.
  EXPECT_EQ(run_and_wait(Launch{setup_exe(), {"/uninstall", "/S"}}).exit_code, 2u);
  EXPECT_FALSE(exists(join_path(temp, "VelmoraDpsMeter-uninstall-77.exe")));
  EXPECT_FALSE(exists(join_path(temp, "VelmoraDpsMeter-uninstall-.exe")));
  EXPECT_TRUE(exists(join_path(temp, "VelmoraDpsMeter-uninstall-78.EXE")));
  EXPECT_TRUE(exists(join_path(temp, "velmoradpsmeter-uninstall-79.exe")));
}

TEST(Sweep, CopyStartedDirectlyDoesNotDeleteItself) {
  // The name is one the sweep deletes, so the running copy comes across its own file.
  const std::string copy = join_path(temp_folder(), "VelmoraDpsMeter-uninstall-4242.exe");
  ASSERT_TRUE(CopyFileW(utf16_from_utf8(setup_exe()).c_str(), utf16_from_utf8(copy).c_str(), FALSE));
  EXPECT_EQ(run_and_wait(Launch{copy, {"/uninstall", "/S"}}).exit_code, 2u);
  EXPECT_TRUE(exists(copy));
  DeleteFileW(utf16_from_utf8(copy).c_str());
}

}  // namespace
}  // namespace setup
