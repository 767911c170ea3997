// Silent runs of the shipped executable while another setup's transaction
// holds the transaction lock (this test process holds it in its place), and
// two silent runs started together.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "base/path.h"
#include "base/utf.h"
#include "support/fixtures.h"
#include "support/product_test.h"
#include "support/process.h"
#include "sys/folders.h"
#include "sys/named_mutex.h"
#include "sys/product.h"

namespace setup {
namespace {

using namespace testing_support;

// A started setup process, waited for and closed by its owner.
class Started {
 public:
  explicit Started(std::vector<std::string> args, const std::string& exe = setup_exe())
      : handle_(start_process(Launch{exe, std::move(args)})) {}
  Started(const Started&) = delete;
  Started& operator=(const Started&) = delete;
  ~Started() {
    if (running(0)) TerminateProcess(handle_, 99);
    CloseHandle(handle_);
  }
  bool running(DWORD for_ms) const { return WaitForSingleObject(handle_, for_ms) == WAIT_TIMEOUT; }
  // The exit code; nothing when it has not ended within the time.
  std::optional<DWORD> exit_code(DWORD within_ms) const {
    if (running(within_ms)) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(handle_, &code);
    return code;
  }

 private:
  HANDLE handle_;
};

class TransactionLockTest : public ProductTest {
 protected:
  void hold_the_lock() {
    lock = own_named_mutex(SETUP_TRANSACTION_MUTEX, 0).owned;
    ASSERT_TRUE(lock);
  }

  void install() { ASSERT_EQ(run_and_wait(Launch{setup_exe(), {"/S"}}).exit_code, 0u); }

  bool fully_installed() {
    return uninstall_key_exists() && exists(app) && exists(uninstaller) &&
           exists(start_menu_shortcut_path(folders)) && exists(desktop_shortcut_path(folders));
  }
  bool fully_removed() {
    return !uninstall_key_exists() && !exists(dir) && !exists(start_menu_shortcut_path(folders)) &&
           !exists(desktop_shortcut_path(folders));
  }

  OwnedMutex lock;
};

TEST_F(TransactionLockTest, SilentInstallWaitsForTheOtherTransactionAndThenRuns) {
  hold_the_lock();
  const Started setup({"/S"});
  EXPECT_TRUE(setup.running(3000)) << "it waits";
  EXPECT_TRUE(fully_removed()) << "and has written nothing meanwhile";
  lock = OwnedMutex();  // the other transaction ends
  EXPECT_EQ(setup.exit_code(60000), 0u);
  EXPECT_TRUE(fully_installed());
  EXPECT_EQ(read_bytes(join_path(dir, APP_EXE)), read_bytes(stand_in_app_exe()));
}

TEST_F(TransactionLockTest, SilentInstallAndUninstallGiveUpAfterAMinuteAndChangeNothing) {
  install();
  const Bytes app_before = read_bytes(join_path(dir, APP_EXE));
  hold_the_lock();
  const ULONGLONG start = GetTickCount64();
  const Started installing({"/S"});
  const Started uninstalling({"/uninstall", "/S"});
  EXPECT_EQ(installing.exit_code(120000), 1u);
  EXPECT_EQ(uninstalling.exit_code(120000), 1u);
  EXPECT_GE(GetTickCount64() - start, 60000u) << "each waited a minute first";
  EXPECT_TRUE(fully_installed()) << "the uninstall removed nothing";
  EXPECT_EQ(read_bytes(join_path(dir, APP_EXE)), app_before);
}

// An install and an uninstall started together run one after the other, in
// either order: the machine ends up with all of the product or none of it,
// never files without a registration or a registration without files.
TEST_F(TransactionLockTest, InstallAndUninstallStartedTogetherLeaveAllOrNothing) {
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    install();
    {
      const Started installing({"/S"});
      const Started uninstalling({"/uninstall", "/S"});
      EXPECT_EQ(installing.exit_code(120000), 0u);
      EXPECT_EQ(uninstalling.exit_code(120000), 0u);
    }
    EXPECT_TRUE(fully_installed() || fully_removed())
        << "registration " << uninstall_key_exists() << ", application " << exists(join_path(dir, APP_EXE))
        << ", Start-menu shortcut " << exists(start_menu_shortcut_path(folders));
    remove_product();
  }
}

// Two uninstallers of one install started together (a script that runs
// uninstall.exe /S twice): they queue on the lock, the first removes
// everything, its own file included, and the second, which runs from that
// same file, finds nothing left: "nothing installed", as a second run after
// the first would be told. Neither fails.
TEST_F(TransactionLockTest, TwoUninstallersStartedTogetherRemoveAllAndNeitherFails) {
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    install();
    hold_the_lock();
    std::vector<DWORD> codes;
    {
      const Started first({"/S"}, uninstaller);
      const Started second({"/S"}, uninstaller);
      EXPECT_TRUE(first.running(2000) && second.running(0)) << "both wait for the lock";
      lock = OwnedMutex();
      for (const Started* run : {&first, &second}) codes.push_back(run->exit_code(120000).value_or(99));
    }
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<DWORD>{0, 2}));
    EXPECT_TRUE(fully_removed()) << "registration " << uninstall_key_exists() << ", folder " << exists(dir)
                                 << ", Start-menu shortcut " << exists(start_menu_shortcut_path(folders));
    remove_product();
  }
}

// The file an uninstaller runs from moved away while it waited (as the
// first of two uninstallers does): the rest of the install is still
// removed, and there is no file left to hand over for removal.
TEST_F(TransactionLockTest, AnUninstallerWhoseFileWasMovedAwayWhileItWaitedStillSucceeds) {
  install();
  hold_the_lock();
  const std::string moved = join_path(temp_folder(), "velmora-moved-uninstaller.exe");
  {
    const Started uninstalling({"/S"}, uninstaller);
    ASSERT_TRUE(uninstalling.running(2000)) << "it waits for the lock";
    ASSERT_TRUE(MoveFileExW(utf16_from_utf8(uninstaller).c_str(), utf16_from_utf8(moved).c_str(),
                            MOVEFILE_REPLACE_EXISTING));
    lock = OwnedMutex();
    EXPECT_EQ(uninstalling.exit_code(120000), 0u);
  }
  EXPECT_TRUE(fully_removed()) << "registration " << uninstall_key_exists() << ", folder " << exists(dir);
  DeleteFileW(utf16_from_utf8(moved).c_str());
}

}  // namespace
}  // namespace setup
