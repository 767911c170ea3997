// The small rules inside the transactions that need no system to check.
#include <gtest/gtest.h>

#include "install/retry.h"
#include "install/self_removal.h"
#include "sys/files.h"
#include "sys/product.h"
#include "sys/registry.h"

namespace setup {
namespace {

TEST(WithRetries, TenAttemptsWithAPauseAfterEachFailureThatCanPass) {
  int attempts = 0;
  std::vector<DWORD> pauses;
  const Status result = with_retries(
      [&] {
        ++attempts;
        return Status::failure("attempt " + std::to_string(attempts), ERROR_SHARING_VIOLATION);
      },
      [&](DWORD ms) { pauses.push_back(ms); });
  EXPECT_EQ(attempts, 10);
  EXPECT_EQ(pauses, std::vector<DWORD>(10, 300)) << "the last failure is followed by a pause too";
  EXPECT_EQ(result.error(), "attempt 10") << "the error of the last attempt is the result";
  EXPECT_EQ(result.system_code(), static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
}

TEST(WithRetries, FirstSuccessEndsTheLoop) {
  int attempts = 0;
  int pauses = 0;
  const Status result = with_retries(
      [&] { return ++attempts < 4 ? Status::failure("busy", ERROR_LOCK_VIOLATION) : Status::success(); },
      [&](DWORD) { ++pauses; });
  EXPECT_TRUE(result.ok());
  EXPECT_EQ(attempts, 4);
  EXPECT_EQ(pauses, 3);
}

// Only what another process causes and ends by itself is waited for; a
// failure that no waiting mends is the result of the first attempt.
TEST(WithRetries, OnlyFailuresThatCanPassAreTriedAgain) {
  const struct {
    std::uint32_t code;
    bool retried;
  } cases[] = {
      {ERROR_SHARING_VIOLATION, true},  // a scanner or the indexer has it open
      {ERROR_LOCK_VIOLATION, true},
      {ERROR_ACCESS_DENIED, true},      // a running image, a deletion still pending
      {ERROR_DELETE_PENDING, true},
      {ERROR_DIR_NOT_EMPTY, true},      // entries still pending deletion
      {ERROR_USER_MAPPED_FILE, true},
      {ERROR_DISK_FULL, false},
      {ERROR_HANDLE_DISK_FULL, false},
      {ERROR_BAD_PATHNAME, false},
      {ERROR_INVALID_NAME, false},
      {ERROR_PATH_NOT_FOUND, false},
      {ERROR_FILENAME_EXCED_RANGE, false},
      {ERROR_WRITE_PROTECT, false},
      {ERROR_FILE_EXISTS, false},
      {0, false},  // no system code: "out of memory" and the like
  };
  for (const auto& c : cases) {
    int attempts = 0;
    int pauses = 0;
    const Status result = with_retries(
        [&] {
          ++attempts;
          return Status::failure("failed", c.code);
        },
        [&](DWORD) { ++pauses; });
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(can_pass(c.code), c.retried) << c.code;
    EXPECT_EQ(attempts, c.retried ? 10 : 1) << c.code;
    EXPECT_EQ(pauses, c.retried ? 10 : 0) << c.code;
  }
}

TEST(TempCopyName, ExactPrefixAndSuffix) {
  EXPECT_TRUE(is_temp_copy_name("VelmoraDpsMeter-uninstall-1234.exe"));
  EXPECT_TRUE(is_temp_copy_name("VelmoraDpsMeter-uninstall-.exe"));
  EXPECT_TRUE(is_temp_copy_name("VelmoraDpsMeter-uninstall-anything at all.exe"));
  EXPECT_FALSE(is_temp_copy_name("VelmoraDpsMeter-uninstall-1234.EXE"));
  EXPECT_FALSE(is_temp_copy_name("velmoradpsmeter-uninstall-1234.exe"));
  EXPECT_FALSE(is_temp_copy_name("VelmoraDpsMeter-uninstall-1234.exe.bak"));
  EXPECT_FALSE(is_temp_copy_name("VelmoraDpsMeter-uninstall.exe"));  // prefix and suffix would overlap
  EXPECT_FALSE(is_temp_copy_name("x-VelmoraDpsMeter-uninstall-1.exe"));
}

// A folder met while removing a tree: entered only when it is really here,
// removed as a link when it stands for another place, and never entered
// when its listing and the handle opened on it disagree.
TEST(JudgeFolder, OnTheHandlesTagAndNeverIntoWhatTheListingCalledALink) {
  constexpr DWORD dir = FILE_ATTRIBUTE_DIRECTORY;
  constexpr DWORD reparse = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  const struct {
    const char* what;
    bool listed_as_reparse_point;
    DWORD attributes, tag;
    FolderVerdict verdict;
  } cases[] = {
      {"plain folder", false, dir, 0, FolderVerdict::Enter},
      {"junction", true, reparse, IO_REPARSE_TAG_MOUNT_POINT, FolderVerdict::RemoveLink},
      {"symbolic link", true, reparse, IO_REPARSE_TAG_SYMLINK, FolderVerdict::RemoveLink},
      {"cloud placeholder", true, reparse, IO_REPARSE_TAG_CLOUD_6, FolderVerdict::Enter},
      {"cloud root", true, reparse, IO_REPARSE_TAG_CLOUD, FolderVerdict::Enter},
      {"deduplicated", true, reparse, IO_REPARSE_TAG_DEDUP, FolderVerdict::Enter},
      {"swapped for a junction after the listing", false, reparse, IO_REPARSE_TAG_MOUNT_POINT,
       FolderVerdict::RemoveLink},
      {"link followed on opening, or swapped for a folder", true, dir, 0, FolderVerdict::RemoveByName},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(judge_folder(c.listed_as_reparse_point, c.attributes, c.tag), c.verdict) << c.what;
  }
}

TEST(IdentityArgument, RoundTripAndNothingForOtherText) {
  const FileIdentity identity{0x89ABCDEFu, 0x0123456789ABCDEFull};
  const std::string text = identity_argument(identity);
  EXPECT_EQ(text, "89abcdef-0123456789abcdef");
  EXPECT_EQ(identity_from_argument(text), identity);
  EXPECT_EQ(identity_from_argument("89ABCDEF-0123456789ABCDEF"), identity);
  EXPECT_EQ(identity_from_argument(identity_argument(FileIdentity{})), FileIdentity{});
  for (const char* other : {"", "89abcdef", "89abcdef-0123456789abcdef0", "89abcdef+0123456789abcdef",
                            "89abcdeg-0123456789abcdef", "89abcdef-0123456789abcde ", "-89abcdef0123456789abcdef"}) {
    EXPECT_EQ(identity_from_argument(other), std::nullopt) << other;
  }
}

TEST(UninstallEntry, ElevenValuesInOrder) {
  const std::string dir = "C:\\Users\\A B\\AppData\\Local\\Programs\\Velmora DPS Meter";
  const auto values = uninstall_entry_values(dir, 16060416ull + 15328768ull);
  std::vector<std::string> names;
  for (const auto& v : values) names.push_back(v.name);
  EXPECT_EQ(names, (std::vector<std::string>{"DisplayName", "DisplayVersion", "Publisher", "DisplayIcon",
                                             "InstallLocation", "UninstallString", "QuietUninstallString",
                                             "URLInfoAbout", "EstimatedSize", "NoModify", "NoRepair"}));
  const auto text = [&](int i) { return std::get<std::string>(values[i].data); };
  const auto number = [&](int i) { return std::get<std::uint32_t>(values[i].data); };
  EXPECT_EQ(text(0), "Velmora DPS Meter by Orvik");
  EXPECT_EQ(text(1), PAYLOAD_VERSION);
  EXPECT_EQ(text(2), "Orvik");
  EXPECT_EQ(text(3), dir + "\\velmora-dps-meter.exe");
  EXPECT_EQ(text(4), dir);
  EXPECT_EQ(text(5), "\"" + dir + "\\uninstall.exe\" /uninstall");
  EXPECT_EQ(text(6), "\"" + dir + "\\uninstall.exe\" /uninstall /S");
  EXPECT_NE(text(7).find("/velmora-dps-meter/"), std::string::npos);
  EXPECT_EQ(text(7).rfind("https://", 0), 0u);
  EXPECT_EQ(number(8), 30653u);
  EXPECT_EQ(number(9), 1u);
  EXPECT_EQ(number(10), 1u);
}

TEST(UninstallEntry, SizeIsRoundedDownKiBOfTheLow32Bits) {
  EXPECT_EQ(std::get<std::uint32_t>(uninstall_entry_values("C:\\x", 2047).at(8).data), 1u);
  EXPECT_EQ(std::get<std::uint32_t>(uninstall_entry_values("C:\\x", (5ull << 42) + 4096).at(8).data), 4u);
}

TEST(UninstallEntry, InstallFolderWithTrailingSeparatorStaysAsGiven) {
  const auto values = uninstall_entry_values("D:\\Games\\", 0);
  EXPECT_EQ(std::get<std::string>(values[4].data), "D:\\Games\\");
  EXPECT_EQ(std::get<std::string>(values[5].data), "\"D:\\Games\\uninstall.exe\" /uninstall");
}

}  // namespace
}  // namespace setup
