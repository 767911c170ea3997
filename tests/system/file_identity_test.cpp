// Folders compared by what they are, not by how they are named.
#include "sys/file_identity.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "base/path.h"
#include "base/utf.h"
#include "support/fixtures.h"
#include "sys/folders.h"

namespace setup {
namespace {

using namespace testing_support;

class FileIdentityTest : public testing::Test {
 protected:
  void SetUp() override {
    make_folder(join_path(folder, "inner"));
    make_folder(sibling);
    write_bytes(join_path(folder, "inner\\file.exe"), "x");
  }
  void TearDown() override {
    DeleteFileW(utf16_from_utf8(join_path(folder, "inner\\file.exe")).c_str());
    RemoveDirectoryW(utf16_from_utf8(join_path(folder, "inner")).c_str());
    RemoveDirectoryW(utf16_from_utf8(folder).c_str());
    RemoveDirectoryW(utf16_from_utf8(sibling).c_str());
    RemoveDirectoryW(utf16_from_utf8(work).c_str());
  }
  std::string work = join_path(temp_folder(), "velmora identity " + std::to_string(GetCurrentProcessId()));
  std::string folder = join_path(work, "Folder");
  std::string sibling = join_path(work, "Sibling");
};

TEST_F(FileIdentityTest, OnlyTheSameFolderMatches) {
  const IdentifiedFolder known = identified_folder(folder);
  ASSERT_TRUE(known.identity);
  const std::string missing = join_path(work, "missing");
  const struct {
    std::string path;
    bool same, inside;
  } cases[] = {
      {folder, true, false},
      {sibling, false, false},
      {work, false, false},
      {missing, false, false},
      {join_path(folder, "inner\\file.exe"), false, true},
      {join_path(folder, "inner\\missing.exe"), false, true},
      {join_path(sibling, "file.exe"), false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(same_folder(c.path, known), c.same) << c.path;
    EXPECT_EQ(is_inside_identified_folder(c.path, known), c.inside) << c.path;
  }
}

// A folder that could not be opened has no identity, and two such folders
// are not the same for that.
TEST_F(FileIdentityTest, WithoutAnIdentityOnlyTheTextDecides) {
  const IdentifiedFolder gone = identified_folder(join_path(work, "gone"));
  EXPECT_FALSE(gone.identity);
  EXPECT_FALSE(same_folder(join_path(work, "also gone"), gone));
  EXPECT_TRUE(same_folder(join_path(work, "GONE\\"), gone));
  EXPECT_FALSE(is_inside_identified_folder(join_path(work, "also gone\\x.exe"), gone));
}

// A file system without file ids answers the same index for every file;
// taking that for an identity would make every file the same one.
TEST(FileIdentityIndex, IndexesOfFileSystemsWithoutIdsAreNoIdentity) {
  const struct {
    std::uint64_t index;
    bool identity;
  } cases[] = {{0, false}, {~std::uint64_t{0}, false}, {1, true}, {0x0001000000000005, true}};
  for (const auto& c : cases) {
    const auto identity = identity_from_index(0x1234ABCD, c.index);
    EXPECT_EQ(identity.has_value(), c.identity) << c.index;
    if (identity) {
      EXPECT_EQ(identity->volume_serial, 0x1234ABCDu);
      for (std::size_t i = 0; i < 16; ++i) {
        EXPECT_EQ(identity->file_id[i], i < 8 ? static_cast<std::uint8_t>(c.index >> (8 * i)) : 0) << i;
      }
    }
  }
}

FILE_ID_INFO id_info(std::uint64_t serial, std::uint8_t low, std::uint8_t high) {
  FILE_ID_INFO info{};
  info.VolumeSerialNumber = serial;
  info.FileId.Identifier[0] = low;
  info.FileId.Identifier[15] = high;
  return info;
}

BY_HANDLE_FILE_INFORMATION handle_info(DWORD serial, DWORD index_high, DWORD index_low) {
  BY_HANDLE_FILE_INFORMATION info{};
  info.dwVolumeSerialNumber = serial;
  info.nFileIndexHigh = index_high;
  info.nFileIndexLow = index_low;
  return info;
}

// Which of the system's answers the identity is made of: the 128-bit id
// wherever the file system gives one (two files that differ only in its
// upper half, as ReFS may give them, stay two), the 64-bit index only where
// the 128-bit query was refused or named no file.
TEST(FileIdentityAnswers, TheFullIdWhereThereIsOneElseTheIndex) {
  const auto identity = [](const IdentityAnswers& answers) { return identity_from_answers(answers); };
  const auto full = identity({id_info(0x1122334455667788, 5, 0), handle_info(0x55667788, 0, 5)});
  ASSERT_TRUE(full);
  EXPECT_EQ(full->volume_serial, 0x1122334455667788u) << "the 64-bit serial of FILE_ID_INFO";
  const auto upper = identity({id_info(0x1122334455667788, 5, 1), handle_info(0x55667788, 0, 5)});
  ASSERT_TRUE(upper);
  EXPECT_NE(*upper, *full) << "ids that share their lower 64 bits are two files";

  const auto by_index = identity({std::nullopt, handle_info(0x55667788, 0, 5)});
  ASSERT_TRUE(by_index);
  EXPECT_EQ(by_index->volume_serial, 0x55667788u);
  EXPECT_EQ(by_index->file_id[0], 5);
  EXPECT_EQ(identity({id_info(7, 0, 0), handle_info(7, 0, 9)})->file_id[0], 9)
      << "an id of all zeros names no file: the index decides";
  EXPECT_FALSE(identity({std::nullopt, std::nullopt}));
  EXPECT_FALSE(identity({std::nullopt, handle_info(7, 0, 0)}));
  EXPECT_FALSE(identity({std::nullopt, handle_info(7, 0xFFFFFFFF, 0xFFFFFFFF)}));
}

// On this system's file system every file has an id of its own; a file and
// its second name through another path are one.
TEST_F(FileIdentityTest, FilesHaveIdentitiesOfTheirOwn) {
  const auto file = file_identity(join_path(folder, "inner\\file.exe"));
  const auto same = file_identity(join_path(work, "Folder\\.\\inner\\FILE.EXE"));
  const auto other = file_identity(join_path(folder, "inner"));
  ASSERT_TRUE(file && same && other);
  EXPECT_EQ(*file, *same);
  EXPECT_NE(*file, *other);
}

}  // namespace
}  // namespace setup
