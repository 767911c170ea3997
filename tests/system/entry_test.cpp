// The shipped executable, started as a user or script would start it.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/utf.h"
#include "support/process.h"
#include "sys/folders.h"

namespace setup {
namespace {

using testing_support::Launch;
using testing_support::run_and_wait;

TEST(Entry, CleanupModeExitsWithZeroAndTouchesNothingWithoutAnUninstaller) {
  const std::string dir = temp_folder() + "cleanup-without-uninstaller";
  CreateDirectoryW(utf16_from_utf8(dir).c_str(), nullptr);
  // The folder exists but is empty, so the cleanup finds no uninstaller in it. The program has to
  // end by itself within the default 120 seconds; a run killed after that shows up as timed_out.
  const auto r = run_and_wait(Launch{SETUP_EXE_PATH, {"/_cleanup", dir, "/_wait", "4294967295"}});
  ASSERT_TRUE(r.started);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.exit_code, 0u);
  EXPECT_TRUE(path_exists(dir)) << "an empty folder without uninstall.exe stays";
  RemoveDirectoryW(utf16_from_utf8(dir).c_str());
}

}  // namespace
}  // namespace setup
