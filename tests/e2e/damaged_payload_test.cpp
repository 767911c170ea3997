// Setup files damaged inside their payload, as a bad download or a bad disk
// leaves them: one changed byte that still inflates, to a damaged
// application, must not be installed.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/path.h"
#include "base/utf.h"
#include "install/payload.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "sys/product.h"
#include "sys/running_app.h"

namespace setup {
namespace {

using namespace testing_support;

class DamagedPayloadTest : public testing::Test {
 protected:
  void SetUp() override { remove_product(); }
  void TearDown() override {
    end_running_app(dir);
    remove_product();
    DeleteFileW(utf16_from_utf8(copy).c_str());
    RemoveDirectoryW(utf16_from_utf8(work).c_str());
  }

  // The first position from `from` on where flipping one bit leaves a stream
  // that inflates without complaint to other bytes than the application.
  std::size_t silently_damaging_position(const Bytes& stream, std::size_t from, const Bytes& app) {
    Bytes damaged = stream;
    for (std::size_t at = from; at < stream.size() && at < from + 5000; ++at) {
      damaged[at] ^= 0x10;
      const auto inflated = inflate_raw(damaged);
      damaged[at] = stream[at];
      if (inflated.ok() && inflated.value() != app) return at;
    }
    return stream.size();
  }

  DWORD run_copy(const Bytes& bytes) {
    write_bytes(copy, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const auto r = run_and_wait(Launch{copy, {"/S"}});
    EXPECT_TRUE(r.started);
    EXPECT_FALSE(r.timed_out);
    return r.exit_code;
  }

  // The setup file with one silently damaging byte in its payload.
  Bytes damaged_setup_file() {
    const Bytes setup_file = read_bytes(setup_exe());
    const Bytes stream = read_bytes(PAYLOAD_STREAM_PATH);
    const auto found = std::search(setup_file.begin(), setup_file.end(), stream.begin(), stream.end());
    EXPECT_NE(found, setup_file.end()) << "the payload is linked as it was packed";
    const std::size_t at = silently_damaging_position(stream, stream.size() / 2, read_bytes(stand_in_app_exe()));
    EXPECT_LT(at, stream.size());
    Bytes damaged = setup_file;
    if (found != setup_file.end() && at < stream.size()) {
      damaged[static_cast<std::size_t>(found - setup_file.begin()) + at] ^= 0x10;
    }
    return damaged;
  }

  UserFolders folders = user_folders();
  std::string dir = default_install_dir(folders);
  std::string work = join_path(temp_folder(), "damaged setup");
  std::string copy = join_path(work, "VelmoraDpsMeter-Setup.exe");
};

TEST_F(DamagedPayloadTest, OneChangedByteThatStillInflatesIsRefusedBeforeAnythingIsWritten) {
  make_folder(work);
  const Bytes setup_file = read_bytes(setup_exe());
  const Bytes stream = read_bytes(PAYLOAD_STREAM_PATH);
  const Bytes app = read_bytes(stand_in_app_exe());
  ASSERT_GT(stream.size(), 1000u);
  const auto found = std::search(setup_file.begin(), setup_file.end(), stream.begin(), stream.end());
  ASSERT_NE(found, setup_file.end()) << "the payload is linked as it was packed";
  const std::size_t payload_at = static_cast<std::size_t>(found - setup_file.begin());

  for (const double fraction : {0.02, 0.5, 0.97}) {
    const std::size_t at = silently_damaging_position(stream, static_cast<std::size_t>(fraction * stream.size()), app);
    ASSERT_LT(at, stream.size()) << "no silently damaging byte after " << fraction;
    Bytes damaged = setup_file;
    damaged[payload_at + at] ^= 0x10;
    EXPECT_EQ(run_copy(damaged), 1u) << "byte " << at << " of " << stream.size();
    EXPECT_FALSE(exists(dir)) << "byte " << at;
    EXPECT_FALSE(uninstall_key_exists()) << "byte " << at;
  }

  // The same copy undamaged installs.
  EXPECT_EQ(run_copy(setup_file), 0u);
  EXPECT_EQ(read_bytes(join_path(dir, APP_EXE)), app);
}

// A setup that cannot install must not cost the player the running meter:
// the payload is refused before the application is asked to quit.
TEST_F(DamagedPayloadTest, RunningApplicationIsLeftAloneWhenThePayloadIsDamaged) {
  make_folder(work);
  ASSERT_EQ(run_and_wait(Launch{setup_exe(), {"/S"}}).exit_code, 0u);
  const std::string installed_app = join_path(dir, APP_EXE);
  HANDLE app = start_process(Launch{installed_app, {}, {}, dir});
  ASSERT_TRUE(app);
  // Running, and holding its mutex: the process shows before the mutex does.
  const auto started = [&] { return !find_running_app(dir).empty() && instance_mutex_exists(); };
  for (int i = 0; i < 200 && !started(); ++i) Sleep(25);
  ASSERT_TRUE(started());

  const std::string log = join_path(work, "damaged.log");
  const Bytes damaged = damaged_setup_file();
  write_bytes(copy, std::string_view(reinterpret_cast<const char*>(damaged.data()), damaged.size()));
  const auto r = run_and_wait(Launch{copy, {"/S", "/log=" + log}});
  EXPECT_EQ(r.exit_code, 1u);
  EXPECT_EQ(WaitForSingleObject(app, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the application was closed";
  EXPECT_TRUE(instance_mutex_exists()) << "and still holds its mutex: it was not asked to quit";
  EXPECT_NE(read_text(log).find("payload: the inflated data is damaged"), std::string::npos) << read_text(log);
  EXPECT_EQ(read_bytes(installed_app), read_bytes(stand_in_app_exe())) << "the installed application is unchanged";

  TerminateProcess(app, 0);
  WaitForSingleObject(app, 5000);
  CloseHandle(app);
  DeleteFileW(utf16_from_utf8(log).c_str());
}

}  // namespace
}  // namespace setup
