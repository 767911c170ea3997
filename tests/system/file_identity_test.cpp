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
      EXPECT_EQ(identity->file_id, c.index);
    }
  }
}

}  // namespace
}  // namespace setup
