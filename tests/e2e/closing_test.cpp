// A silent install while the application runs: it is asked to quit, and
// only a copy in the install folder that ignores the request is ended.
// Each case waits for the real delays (about 10 s of patience, then up to 8 s
// for the mutex), so each runs as a test of its own, in its own prefix.
#include <gtest/gtest.h>

#include <chrono>

#include "base/path.h"
#include "base/utf.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "sys/product.h"
#include "sys/running_app.h"

namespace setup {
namespace {

using namespace testing_support;

class ClosingTest : public testing::Test {
 protected:
  void SetUp() override {
    remove_product();
    ASSERT_EQ(run_and_wait(Launch{setup_exe(), {"/S"}}).exit_code, 0u);
  }
  void TearDown() override {
    if (app) {
      TerminateProcess(app, 0);
      WaitForSingleObject(app, 5000);
      CloseHandle(app);
    }
    remove_product();
  }

  // Starts exe (with args) and waits until it holds the instance mutex.
  void start_app(const std::string& exe, std::vector<std::string> args) {
    app = start_process(Launch{exe, std::move(args), {}, std::string(*parent_folder(exe))});
    ASSERT_TRUE(app);
    for (int i = 0; i < 200 && !instance_mutex_exists(); ++i) Sleep(25);
    ASSERT_TRUE(instance_mutex_exists());
  }

  // Puts the misbehaving test program in place of the installed application.
  void install_fake_app() {
    ASSERT_TRUE(CopyFileW(utf16_from_utf8(fake_app_exe()).c_str(), utf16_from_utf8(installed_app).c_str(), FALSE))
        << "os error " << GetLastError();
  }

  DWORD app_exit_code(DWORD wait_ms) {
    if (WaitForSingleObject(app, wait_ms) != WAIT_OBJECT_0) return STILL_ACTIVE;
    DWORD code = 0;
    GetExitCodeProcess(app, &code);
    return code;
  }

  UserFolders folders = user_folders();
  std::string dir = default_install_dir(folders);
  std::string installed_app = join_path(dir, APP_EXE);
  std::string marker = join_path(temp_folder(), "fake-app-marker.txt");
  HANDLE app = nullptr;
};

TEST_F(ClosingTest, WellBehavedApplicationIsClosedThroughTheQuitEvent) {
  start_app(installed_app, {});
  const auto r = run_and_wait(Launch{setup_exe(), {"/S"}});
  EXPECT_EQ(r.exit_code, 0u);
  EXPECT_EQ(app_exit_code(0), 0u) << "it ended by itself, not by termination (exit code 1)";
  EXPECT_EQ(read_bytes(installed_app), read_bytes(stand_in_app_exe())) << "and was replaced";
}

TEST_F(ClosingTest, ApplicationThatIgnoresTheQuitRequestIsTerminated) {
  DeleteFileW(utf16_from_utf8(marker).c_str());
  install_fake_app();
  start_app(installed_app, {"--ignore-quit", "--marker", marker});
  const auto r = run_and_wait(Launch{setup_exe(), {"/S"}});
  EXPECT_EQ(r.exit_code, 0u);
  EXPECT_EQ(app_exit_code(0), 1u) << "terminated with exit code 1";
  EXPECT_EQ(read_text(marker), "quit\n") << "it was asked first";
  EXPECT_EQ(read_bytes(installed_app), read_bytes(stand_in_app_exe()));
}

// An application that releases its mutex and then takes a moment to finish
// (saving settings or fight history) must not be killed mid-write.
TEST_F(ClosingTest, ApplicationFinishingItsExitAfterReleasingTheMutexIsNotTerminated) {
  DeleteFileW(utf16_from_utf8(marker).c_str());
  install_fake_app();
  start_app(installed_app, {"--linger-ms", "2500", "--marker", marker});
  const auto r = run_and_wait(Launch{setup_exe(), {"/S"}});
  EXPECT_EQ(r.exit_code, 0u);
  EXPECT_EQ(app_exit_code(0), 0u) << "it finished on its own";
  EXPECT_EQ(read_text(marker), "quit\ndone\n") << "its work after the mutex was completed";
  EXPECT_EQ(read_bytes(installed_app), read_bytes(stand_in_app_exe()));
}

// A slow shutdown: the mutex goes 3 s after the request, well inside the
// 8 s the setup program waits for it, and the request itself comes only after
// the 10 s the application is given to exit unasked.
TEST_F(ClosingTest, ApplicationHoldingItsMutexForAWhileIsWaitedForAndNotTerminated) {
  DeleteFileW(utf16_from_utf8(marker).c_str());
  install_fake_app();
  start_app(installed_app, {"--hold-ms", "3000", "--marker", marker});
  const auto start = std::chrono::steady_clock::now();
  const auto r = run_and_wait(Launch{setup_exe(), {"/S"}});
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(r.exit_code, 0u);
  EXPECT_EQ(app_exit_code(0), 0u) << "it finished on its own";
  EXPECT_EQ(read_text(marker), "quit\ndone\n");
  EXPECT_GE(elapsed, std::chrono::seconds(10 + 3)) << "the patience, then the wait for the mutex";
  EXPECT_EQ(read_bytes(installed_app), read_bytes(stand_in_app_exe()));
}

TEST_F(ClosingTest, SilentUninstallClosesTheApplicationFirst) {
  start_app(installed_app, {});
  const auto r = run_and_wait(Launch{join_path(dir, UNINSTALLER_EXE), {"/S"}});
  EXPECT_EQ(r.exit_code, 0u);
  EXPECT_EQ(app_exit_code(5000), 0u) << "it was asked to quit and did, not terminated (exit code 1)";
  EXPECT_FALSE(exists(dir));
}

TEST_F(ClosingTest, CopyRunningFromAnotherFolderIsAskedButNeverTerminated) {
  DeleteFileW(utf16_from_utf8(marker).c_str());
  const std::string other_dir = join_path(folders.local_app_data, "Portable Meter");
  make_folder(other_dir);
  const std::string other = join_path(other_dir, APP_EXE);
  ASSERT_TRUE(CopyFileW(utf16_from_utf8(fake_app_exe()).c_str(), utf16_from_utf8(other).c_str(), FALSE));
  start_app(other, {"--ignore-quit", "--marker", marker});

  const auto r = run_and_wait(Launch{setup_exe(), {"/S"}});
  EXPECT_EQ(r.exit_code, 0u);
  EXPECT_EQ(app_exit_code(0), static_cast<DWORD>(STILL_ACTIVE)) << "never terminated";
  EXPECT_EQ(read_text(marker), "quit\n") << "but asked to quit";
}

// The application started through another name of its folder (a drive
// letter mapped to the Programs folder): the uninstall started from the
// folder's usual name recognises it by its file, asks it to quit and, since
// it will not, ends it, and then removes everything.
TEST_F(ClosingTest, ApplicationStartedThroughAnotherDriveLetterIsClosedByTheUninstall) {
  install_fake_app();
  DeleteFileW(utf16_from_utf8(marker).c_str());
  const std::string drive = map_drive_to(join_path(folders.local_app_data, PROGRAMS_SUBDIR), 'G');
  ASSERT_FALSE(drive.empty()) << "no drive letter for the Programs folder";
  start_app(join_path(join_path(drive + "\\", PRODUCT_NAME), APP_EXE), {"--ignore-quit", "--marker", marker});

  const auto r = run_and_wait(Launch{join_path(dir, UNINSTALLER_EXE), {"/S"}});
  const DWORD app_code = app_exit_code(10000);
  unmap_drive(drive);
  EXPECT_EQ(r.exit_code, 0u);
  EXPECT_EQ(read_text(marker), "quit\n") << "asked to quit";
  EXPECT_EQ(app_code, 1u) << "and ended when it would not";
  EXPECT_FALSE(exists(dir));
  EXPECT_FALSE(uninstall_key_exists());
}

}  // namespace
}  // namespace setup
