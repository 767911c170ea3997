// An update on a drive that fills up: the harness makes the drive a small
// tmpfs (VELMORA_SMALL_DRIVE), so the system's own "disk full" answer comes
// back to the writes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/path.h"
#include "base/utf.h"
#include "install/install.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "sys/files.h"
#include "sys/handles.h"
#include "sys/os_error.h"
#include "sys/product.h"

namespace setup {
namespace {

using namespace testing_support;

std::uint64_t free_bytes(const std::string& drive) {
  ULARGE_INTEGER available{};
  EXPECT_TRUE(GetDiskFreeSpaceExW(utf16_from_utf8(drive).c_str(), &available, nullptr, nullptr));
  return available.QuadPart;
}

class FullDisk : public testing::Test {
 protected:
  void SetUp() override {
    const char* letter = std::getenv("VELMORA_SMALL_DRIVE");
    if (!letter) GTEST_SKIP() << "needs a small drive from the harness";
    drive = std::string(letter) + ":\\";
    dir = join_path(drive, PRODUCT_NAME);
    app = join_path(dir, APP_EXE);
    uninstaller = join_path(dir, UNINSTALLER_EXE);
    filler = join_path(drive, "filler.bin");
    remove_product();
    // The installed older version: another executable under both names.
    make_folder(dir);
    write_bytes(app, as_text(old_version));
    write_bytes(uninstaller, as_text(old_version));
    set_uninstall_string("InstallLocation", utf16_from_utf8(dir));
  }
  void TearDown() override {
    remove_product();
    if (!drive.empty()) {
      DeleteFileW(utf16_from_utf8(filler).c_str());
      for (const std::string& file : list_tree(dir)) DeleteFileW(utf16_from_utf8(join_path(dir, file)).c_str());
      RemoveDirectoryW(utf16_from_utf8(dir).c_str());
    }
  }

  static std::string as_text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

  // Fills the drive with real data (a sparse file would take no room) until
  // about `left` bytes are free.
  void leave_free(std::uint64_t left) {
    const UniqueHandle file(CreateFileW(utf16_from_utf8(filler).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file);
    const std::vector<char> chunk(64 * 1024, 'x');
    for (std::uint64_t free = free_bytes(drive); free > left; free = free_bytes(drive)) {
      const DWORD size = static_cast<DWORD>(std::min<std::uint64_t>(chunk.size(), free - left));
      DWORD written = 0;
      ASSERT_TRUE(WriteFile(file.get(), chunk.data(), size, &written, nullptr));
      ASSERT_TRUE(FlushFileBuffers(file.get()));
    }
  }
  void make_room() { ASSERT_TRUE(DeleteFileW(utf16_from_utf8(filler).c_str())); }

  DWORD run_setup() {
    const auto r = run_and_wait(Launch{setup_exe(), {"/S"}});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timed_out);
    return r.exit_code;
  }

  void expect_updated() {
    EXPECT_EQ(read_bytes(app), read_bytes(stand_in_app_exe()));
    EXPECT_EQ(read_bytes(uninstaller), read_bytes(setup_exe()));
    EXPECT_EQ(list_tree(dir), (std::vector<std::string>{std::string(UNINSTALLER_EXE), std::string(APP_EXE)}));
  }

  // With about `free` bytes left, the update fails, leaves the application
  // as `app_after_failure`, the old uninstaller whole and no temporary file;
  // the same command succeeds once there is room.
  void update_fails_then_succeeds(std::uint64_t free, const Bytes& app_after_failure) {
    ASSERT_NO_FATAL_FAILURE(leave_free(free));
    EXPECT_EQ(run_setup(), 1u);
    EXPECT_EQ(read_bytes(app), app_after_failure);
    EXPECT_EQ(read_bytes(uninstaller), old_version);
    EXPECT_EQ(list_tree(dir), (std::vector<std::string>{std::string(UNINSTALLER_EXE), std::string(APP_EXE)}))
        << "no temporary file is left";

    ASSERT_NO_FATAL_FAILURE(make_room());
    ASSERT_EQ(run_setup(), 0u);
    expect_updated();
  }

  std::string drive, dir, app, uninstaller, filler;
  Bytes old_version = read_bytes(fake_app_exe());
  Bytes new_app = read_bytes(stand_in_app_exe());
};

TEST_F(FullDisk, ApplicationThatDoesNotFitKeepsTheOldOne) { update_fails_then_succeeds(new_app.size() / 2, old_version); }

// Room for the application but not for the uninstaller: the new application
// is in place, the old uninstaller whole.
TEST_F(FullDisk, UninstallerThatDoesNotFitKeepsTheOldOne) {
  update_fails_then_succeeds(new_app.size() + 64 * 1024, new_app);
}

// The silent modes drop the text; the transaction itself gives the system's
// "disk full" description for the file it could not write.
TEST_F(FullDisk, FailureTextIsTheSystemsDiskFullText) {
  ASSERT_NO_FATAL_FAILURE(leave_free(new_app.size() / 2));
  RecordingSink sink;
  const Status result = run_install(InstallRequest{dir, false}, sink);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), with_extension(app, NEW_FILE_EXTENSION) + ": " + os_error_text(ERROR_DISK_FULL));
  EXPECT_FALSE(system_message(ERROR_DISK_FULL).empty());
  EXPECT_EQ(read_bytes(app), old_version);
}

}  // namespace
}  // namespace setup
