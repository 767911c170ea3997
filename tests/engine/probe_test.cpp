// Finding an existing installation from the registration and the files.
#include "sys/existing_install.h"

#include <gtest/gtest.h>

#include "base/path.h"
#include "base/utf.h"
#include "support/fixtures.h"
#include "sys/product.h"
#include "sys/registry.h"

namespace setup {
namespace {

using namespace testing_support;

// Every test starts with no registration but with the application present in the default folder,
// so a test sets only the registry values it is about. The two bytes in the executable suffice
// because the tests depend on the file being there, not on running it.
class ProbeTest : public testing::Test {
 protected:
  void SetUp() override {
    // Clears first as well as last, since a run that was cut short never reached its TearDown.
    remove_product();
    make_folder(dir);
    write_bytes(join_path(dir, APP_EXE), "MZ");
  }
  void TearDown() override { remove_product(); }

  std::string dir = default_install_dir(user_folders());
};

// The fixture has put the application in the default folder, yet files without a registration do
// not count as an install.
TEST_F(ProbeTest, NoKeyMeansNoInstall) {
  EXPECT_FALSE(read_registered_install());
  EXPECT_FALSE(find_existing_install());
  EXPECT_FALSE(uninstall_target());
}

TEST_F(ProbeTest, RegisteredInstallWithItsVersion) {
  set_uninstall_string("InstallLocation", utf16_from_utf8(dir));
  set_uninstall_string("DisplayVersion", L"2.8.0");
  const auto found = find_existing_install();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->install_dir, dir);
  EXPECT_EQ(found->version, "2.8.0");
  EXPECT_EQ(uninstall_target(), dir);
}

// The version is optional: without it the install is still found, with an empty text.
TEST_F(ProbeTest, MissingVersionIsEmpty) {
  set_uninstall_string("InstallLocation", utf16_from_utf8(dir));
  const auto found = find_existing_install();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->version, "");
}

TEST_F(ProbeTest, WhiteSpaceLocationIsNoInstall) {
  // U+3000 is the ideographic space, so white space outside ASCII counts as blank too.
  set_uninstall_string("InstallLocation", L"   \t\x3000");
  EXPECT_FALSE(read_registered_install());
  EXPECT_FALSE(find_existing_install());
  EXPECT_FALSE(uninstall_target());
}

// The trailing space must survive reading; trimming is no part of how a location is judged.
TEST_F(ProbeTest, LocationIsTakenExactlyAsStored) {
  set_uninstall_string("InstallLocation", utf16_from_utf8(dir + " "));
  const auto registered = read_registered_install();
  ASSERT_TRUE(registered);
  EXPECT_EQ(registered->install_dir, dir + " ");
}

// The two lookups differ on purpose: find_existing_install wants the executable on disk, while
// uninstall_target is content with the registration, so a damaged install can still be removed.
TEST_F(ProbeTest, MissingApplicationProposesAFreshInstallButCanStillBeUninstalled) {
  set_uninstall_string("InstallLocation", utf16_from_utf8(dir));
  DeleteFileW(utf16_from_utf8(join_path(dir, APP_EXE)).c_str());
  EXPECT_FALSE(find_existing_install());
  EXPECT_EQ(uninstall_target(), dir);
}

TEST_F(ProbeTest, TooLongLocationCountsAsAbsent) {
  // The limit is 1024 UTF-16 units with the NUL: 1023 letters fill it exactly, and one more is
  // refused as a whole instead of being cut off.
  std::wstring longest(1023, L'a');
  set_uninstall_string("InstallLocation", longest);
  ASSERT_TRUE(read_registered_install()) << "1023 units and the NUL fit";
  set_uninstall_string("InstallLocation", longest + L"a");
  EXPECT_FALSE(read_registered_install());
}

TEST_F(ProbeTest, LocationOfAnotherTypeCountsAsAbsent) {
  // A number is stored under the name where a string is expected.
  ASSERT_TRUE(write_uninstall_entry({{"InstallLocation", std::uint32_t{7}}}).ok());
  EXPECT_FALSE(read_registered_install());
}

// The default folder holds the application as well, so this shows that the registered location
// wins.
TEST_F(ProbeTest, AnotherFolderHoldingTheApplicationIsHonoured) {
  const std::string elsewhere = join_path(user_folders().local_app_data, "Elsewhere\\Meter");
  make_folder(elsewhere);
  write_bytes(join_path(elsewhere, APP_EXE), "MZ");
  set_uninstall_string("InstallLocation", utf16_from_utf8(elsewhere));
  const auto found = find_existing_install();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->install_dir, elsewhere);
}

// This test has no fixture, so it clears the registration itself before and after.
TEST(Registration, WritingTwiceLeavesOneKeyWithTheSecondValues) {
  remove_product();
  ASSERT_TRUE(write_uninstall_entry(uninstall_entry_values("C:\\First", 1024)).ok());
  ASSERT_TRUE(write_uninstall_entry(uninstall_entry_values("C:\\Second", 4096)).ok());
  EXPECT_EQ(uninstall_value_names().size(), 11u);
  EXPECT_EQ(uninstall_value("InstallLocation")->text, L"C:\\Second");
  // 4096 bytes are 4 units of 1024. The first write would have left 1, so the 4 proves that the
  // value was replaced.
  EXPECT_EQ(uninstall_value("EstimatedSize")->number, 4u);
  delete_uninstall_entry();
  EXPECT_FALSE(uninstall_key_exists());
  delete_uninstall_entry();  // a missing key is fine
}

}  // namespace
}  // namespace setup
