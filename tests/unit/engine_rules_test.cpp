// The small rules inside the transactions that need no system to check.
#include <gtest/gtest.h>

#include "install/retry.h"
#include "install/self_removal.h"
#include "sys/files.h"
#include "sys/product.h"
#include "sys/registry.h"

namespace setup {
namespace {

// Checks the small decisions behind an install and a removal by calling them with made-up inputs:
// when to try again, which names and folders to accept, how to delete through a handle, how a
// file's identity is written as text, and what the uninstall entry holds. Where a rule would reach
// the system, the test passes a lambda that counts calls, records arguments and returns a chosen
// error code, so no real file or wait is involved. Tables pair an input with its expected answer.
// Each test builds its own state, so their order does not matter.
TEST(WithRetries, TenAttemptsWithAPauseAfterEachFailureThatCanPass) {
  int attempts = 0;
  std::vector<DWORD> pauses;
  const Status result = with_retries(
      [&] {
        ++attempts;
        // The attempt's number is part of the message, so the result shows which failure was kept;
        // a fixed text could not tell the first from the last.
        return Status::failure("attempt " + std::to_string(attempts), ERROR_SHARING_VIOLATION);
      },
      [&](DWORD ms) { pauses.push_back(ms); });
  EXPECT_EQ(attempts, 10);
  // Round brackets make ten pauses of 300; braces would make a list of the two numbers 10 and 300.
  EXPECT_EQ(pauses, std::vector<DWORD>(10, 300)) << "the last failure is followed by a pause too";
  EXPECT_EQ(result.error(), "attempt 10") << "the error of the last attempt is the result";
  EXPECT_EQ(result.system_code(), static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
}

TEST(WithRetries, FirstSuccessEndsTheLoop) {
  int attempts = 0;
  int pauses = 0;
  // The count goes up before it is compared: calls 1, 2 and 3 fail, and call 4 succeeds. That
  // leaves three pauses, and none after the success.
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
    // The predicate is asked directly as well as through the loop, so the two cannot drift apart
    // unnoticed.
    EXPECT_EQ(can_pass(c.code), c.retried) << c.code;
    // The action never succeeds here, so a failure that can pass uses up all ten attempts, and any
    // other ends the loop after one, without a pause.
    EXPECT_EQ(attempts, c.retried ? 10 : 1) << c.code;
    EXPECT_EQ(pauses, c.retried ? 10 : 0) << c.code;
  }
}

// Both ends are compared with case, and the text between them is free: it may be empty or hold
// spaces. Anything before the prefix or after the suffix refuses the name.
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
  // Junctions, symbolic links and cloud placeholders all carry both bits, so the attributes cannot
  // tell them apart and the tag has to decide.
  constexpr DWORD reparse = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  const struct {
    const char* what;
    // What the directory listing said earlier; the attributes and the tag are what the opened
    // handle reports. The last two rows are the ones where these sources disagree.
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

// Deletion through a handle asks for POSIX semantics and falls back to the
// classic kind only where the file system refuses the extended class; any
// other answer (the file is busy, a folder not empty) is the result.
TEST(DeleteThroughHandle, ExtendedClassFirstClassicOnlyWhereItIsRefused) {
  const struct {
    DWORD extended_answer;
    bool classic_tried;
  } cases[] = {
      {0, false},
      {ERROR_INVALID_PARAMETER, true},  // FAT, exFAT, a system without the class
      {ERROR_NOT_SUPPORTED, true},      // a network share
      {ERROR_INVALID_FUNCTION, true},
      {ERROR_ACCESS_DENIED, false},
      {ERROR_SHARING_VIOLATION, false},
      {ERROR_DIR_NOT_EMPTY, false},
      {ERROR_FILE_NOT_FOUND, false},
  };
  // The classic call is made to succeed and to fail, so that both answers are seen to come back
  // unchanged, and neither leaks into the rows where that call must not happen.
  for (const DWORD classic_answer : {DWORD{0}, DWORD{ERROR_ACCESS_DENIED}}) {
    for (const auto& c : cases) {
      std::vector<FILE_INFO_BY_HANDLE_CLASS> asked;
      // Starts at zero so that the flags check below fails if the extended class is never asked
      // for.
      DWORD extended_flags = 0;
      BOOLEAN classic_delete = FALSE;
      // The handle is an invented number that reaches only the lambda, which checks that it
      // arrives unchanged.
      const DWORD result = delete_through_handle(
          reinterpret_cast<HANDLE>(0x44), [&](HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, void* info, DWORD size) {
            EXPECT_EQ(handle, reinterpret_cast<HANDLE>(0x44));
            asked.push_back(kind);
            if (kind == DISPOSITION_INFO_EX_CLASS) {
              EXPECT_EQ(size, sizeof(FILE_DISPOSITION_INFO_EX));
              // The class decides what the untyped pointer points to. The flags are copied out now
              // because they are compared after the call, when the structure may be gone.
              extended_flags = static_cast<FILE_DISPOSITION_INFO_EX*>(info)->Flags;
              return c.extended_answer;
            }
            EXPECT_EQ(size, sizeof(FILE_DISPOSITION_INFO));
            classic_delete = static_cast<FILE_DISPOSITION_INFO*>(info)->DeleteFile;
            return classic_answer;
          });
      // Adds the row's error code to the failures reported below it; the checks inside the lambda
      // have already run by then.
      SCOPED_TRACE(c.extended_answer);
      EXPECT_EQ(refuses_extended_disposition(c.extended_answer), c.classic_tried);
      // Holds for every row, because the extended class is asked first whatever its answer.
      EXPECT_EQ(extended_flags, static_cast<DWORD>(FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                                                   FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE));
      if (c.classic_tried) {
        // The extra brackets keep the macro from splitting its arguments at the comma inside the
        // braces.
        EXPECT_EQ(asked, (std::vector<FILE_INFO_BY_HANDLE_CLASS>{DISPOSITION_INFO_EX_CLASS, FileDispositionInfo}));
        EXPECT_TRUE(classic_delete);
        EXPECT_EQ(result, classic_answer);
      } else {
        EXPECT_EQ(asked, std::vector<FILE_INFO_BY_HANDLE_CLASS>{DISPOSITION_INFO_EX_CLASS});
        EXPECT_EQ(result, c.extended_answer);
      }
    }
  }
}

TEST(IdentityArgument, RoundTripOfAll128BitsAndNothingForOtherText) {
  FileIdentity identity{0x0123456789ABCDEFull, {}};
  // Byte 0 becomes F0 and byte 15 becomes E1. The text shows e1 first, so the id is written from
  // its last byte down to its first, after the 16 digits of the other number.
  for (std::size_t i = 0; i < identity.file_id.size(); ++i) identity.file_id[i] = static_cast<std::uint8_t>(0xF0 - i);
  const std::string text = identity_argument(identity);
  EXPECT_EQ(text, "0123456789abcdef-e1e2e3e4e5e6e7e8e9eaebecedeeeff0");
  EXPECT_EQ(identity_from_argument(text), identity);
  // Written in lower case, but read in either case.
  EXPECT_EQ(identity_from_argument("0123456789ABCDEF-E1E2E3E4E5E6E7E8E9EAEBECEDEEEFF0"), identity);
  EXPECT_EQ(identity_from_argument(identity_argument(FileIdentity{})), FileIdentity{});
  // Two files whose ids differ only in the upper 64 bits (as on ReFS) stay two.
  FileIdentity upper = identity;
  // Byte 15 is the first one written: E1 becomes E0, and a form that kept only the lower eight
  // bytes would lose the difference.
  upper.file_id[15] ^= 1;
  EXPECT_NE(identity_from_argument(identity_argument(upper)), identity);
  // Valid text is 16 hex digits, a hyphen and 32 hex digits, 49 characters in all. The last three
  // rows have that length and still fail, for a letter beyond f, a blank as the last digit, and a
  // hyphen in the wrong place.
  for (const char* other : {"", "0123456789abcdef", "89abcdef-0123456789abcdef",
                            "0123456789abcdef-e1e2e3e4e5e6e7e8e9eaebecedeeeff00",
                            "0123456789abcdef+e1e2e3e4e5e6e7e8e9eaebecedeeeff0",
                            "0123456789abcdeg-e1e2e3e4e5e6e7e8e9eaebecedeeeff0",
                            "0123456789abcdef-e1e2e3e4e5e6e7e8e9eaebecedeeeff ",
                            "-0123456789abcdefe1e2e3e4e5e6e7e8e9eaebecedeeeff0"}) {
    EXPECT_EQ(identity_from_argument(other), std::nullopt) << other;
  }
}

TEST(UninstallEntry, ElevenValuesInOrder) {
  const std::string dir = "C:\\Users\\A B\\AppData\\Local\\Programs\\Velmora DPS Meter";
  // The two sizes add up to 31389184 bytes, which is 30653.5 KiB; the entry is expected to hold
  // 30653.
  const auto values = uninstall_entry_values(dir, 16060416ull + 15328768ull);
  std::vector<std::string> names;
  for (const auto& v : values) names.push_back(v.name);
  EXPECT_EQ(names, (std::vector<std::string>{"DisplayName", "DisplayVersion", "Publisher", "DisplayIcon",
                                             "InstallLocation", "UninstallString", "QuietUninstallString",
                                             "URLInfoAbout", "EstimatedSize", "NoModify", "NoRepair"}));
  // std::get throws when the value holds another type, so these helpers check the kind of each
  // value as well as its content.
  const auto text = [&](int i) { return std::get<std::string>(values[i].data); };
  const auto number = [&](int i) { return std::get<std::uint32_t>(values[i].data); };
  EXPECT_EQ(text(0), "Velmora DPS Meter by Orvik");
  EXPECT_EQ(text(1), PAYLOAD_VERSION);
  EXPECT_EQ(text(2), "Orvik");
  EXPECT_EQ(text(3), dir + "\\velmora-dps-meter.exe");
  EXPECT_EQ(text(4), dir);
  // The folder contains a space, so the program's path needs its quotes, with the switches left
  // outside them.
  EXPECT_EQ(text(5), "\"" + dir + "\\uninstall.exe\" /uninstall");
  EXPECT_EQ(text(6), "\"" + dir + "\\uninstall.exe\" /uninstall /S");
  EXPECT_NE(text(7).find("/velmora-dps-meter/"), std::string::npos);
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(text(7).rfind("https://", 0), 0u);
  EXPECT_EQ(number(8), 30653u);
  EXPECT_EQ(number(9), 1u);
  EXPECT_EQ(number(10), 1u);
}

TEST(UninstallEntry, SizeIsRoundedDownKiBOfTheLow32Bits) {
  // 2047 bytes are one byte short of 2 KiB and count as 1.
  EXPECT_EQ(std::get<std::uint32_t>(uninstall_entry_values("C:\\x", 2047).at(8).data), 1u);
  // 5 * 2^42 + 4096 bytes are 5 * 2^32 + 4 KiB; without the bits above the 32nd, 4 is left.
  EXPECT_EQ(std::get<std::uint32_t>(uninstall_entry_values("C:\\x", (5ull << 42) + 4096).at(8).data), 4u);
}

TEST(UninstallEntry, InstallFolderWithTrailingSeparatorStaysAsGiven) {
  const auto values = uninstall_entry_values("D:\\Games\\", 0);
  EXPECT_EQ(std::get<std::string>(values[4].data), "D:\\Games\\");
  // The separator already there is used and not doubled, while a folder without one gets it, as in
  // the test of all the values.
  EXPECT_EQ(std::get<std::string>(values[5].data), "\"D:\\Games\\uninstall.exe\" /uninstall");
}

}  // namespace
}  // namespace setup
