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

namespace setup {
namespace {

using namespace testing_support;

class DamagedPayloadTest : public testing::Test {
 protected:
  void SetUp() override { remove_product(); }
  void TearDown() override {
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

}  // namespace
}  // namespace setup
