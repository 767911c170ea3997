// Where a silent run's log may write: only into a file of the log path's
// own. A link or a second name of another file planted at that path (a run
// logging to a shared folder) must not lead the writes into its target.
#include <windows.h>

#include <gtest/gtest.h>

#include "base/path.h"
#include "base/utf.h"
#include "silent_log.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "sys/files.h"
#include "sys/folders.h"

namespace setup {
namespace {

using namespace testing_support;

class SilentLogTest : public testing::Test {
 protected:
  void SetUp() override {
    make_folder(work);
    write_bytes(target, "precious\r\n");
  }
  void TearDown() override {
    DeleteFileW(utf16_from_utf8(log).c_str());
    RemoveDirectoryW(utf16_from_utf8(log).c_str());
    DeleteFileW(utf16_from_utf8(target).c_str());
    RemoveDirectoryW(utf16_from_utf8(work).c_str());
  }

  // A symbolic link made the way the system offers; under Wine, which makes
  // nothing for CreateSymbolicLinkW, a Linux symbolic link.
  void make_symbolic_link(const std::string& link, const std::string& to) {
    if (CreateSymbolicLinkW(utf16_from_utf8(link).c_str(), utf16_from_utf8(to).c_str(),
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
        exists(link)) {
      return;
    }
    const auto unix_link = unix_path(link);
    const auto unix_target = unix_path(to);
    ASSERT_TRUE(unix_link && unix_target);
    const auto ln = run_and_wait(Launch{"", {"/bin/ln", "-s", *unix_target, *unix_link}});
    ASSERT_TRUE(ln.started);
    // Wine starts a Linux program without waiting for it: watch for the link.
    for (int i = 0; i < 100 && !exists(link); ++i) Sleep(50);
    ASSERT_TRUE(exists(link));
  }

  void write_lines() {
    SilentLog silent(log);
    silent.write_start();
    silent.report(0.5f, Msg::Installing);
    EXPECT_EQ(silent.exit_with(0), 0u);
  }

  std::string work = join_path(temp_folder(), "velmora log test " + std::to_string(GetCurrentProcessId()));
  std::string target = join_path(work, "someone else's.txt");
  std::string log = join_path(work, "setup.log");
};

TEST_F(SilentLogTest, AFileOfItsOwnIsAppendedTo) {
  write_bytes(log, "an earlier run\r\n");
  write_lines();
  const std::string text = read_text(log);
  EXPECT_EQ(text.rfind("an earlier run\r\n", 0), 0u);
  EXPECT_NE(text.find("50% "), std::string::npos) << text;
  EXPECT_NE(text.find("exit code 0\r\n"), std::string::npos) << text;
}

TEST_F(SilentLogTest, ASecondNameOfAnotherFileIsRefused) {
  ASSERT_TRUE(CreateHardLinkW(utf16_from_utf8(log).c_str(), utf16_from_utf8(target).c_str(), nullptr));
  write_lines();
  EXPECT_EQ(read_text(target), "precious\r\n");
}

TEST_F(SilentLogTest, ASymbolicLinkToAFileIsRefused) {
  make_symbolic_link(log, target);
  if (!(GetFileAttributesW(utf16_from_utf8(log).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // Wine shows a Linux symbolic link to a file as the file itself; the
    // decision on what it would show is the table below.
    GTEST_SKIP() << "this system shows the link as a plain file";
  }
  write_lines();
  EXPECT_EQ(read_text(target), "precious\r\n");
}

TEST_F(SilentLogTest, ALinkToAFolderIsRefused) {
  const std::string folder = join_path(work, "elsewhere");
  make_folder(folder);
  make_symbolic_link(log, folder);
  write_lines();
  EXPECT_TRUE(list_tree(folder).empty());
  DeleteFileW(utf16_from_utf8(log).c_str());
  RemoveDirectoryW(utf16_from_utf8(log).c_str());
  RemoveDirectoryW(utf16_from_utf8(folder).c_str());
}

// What the open log file must be, as the system describes it.
TEST(SilentLogTarget, OnlyAPlainFileWithOneNameIsWrittenTo) {
  const struct {
    DWORD attributes, links;
    bool written;
  } cases[] = {
      {FILE_ATTRIBUTE_ARCHIVE, 1, true},
      {FILE_ATTRIBUTE_NORMAL, 1, true},
      {FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT, 1, false},  // symbolic link, junction
      {FILE_ATTRIBUTE_REPARSE_POINT, 0, false},
      {FILE_ATTRIBUTE_ARCHIVE, 2, false},  // a second name of another file
      {FILE_ATTRIBUTE_ARCHIVE, 1024, false},
  };
  for (const auto& c : cases) {
    BY_HANDLE_FILE_INFORMATION info{};
    info.dwFileAttributes = c.attributes;
    info.nNumberOfLinks = c.links;
    EXPECT_EQ(is_unshared_plain_file(info), c.written) << std::hex << c.attributes << " " << std::dec << c.links;
  }
}

}  // namespace
}  // namespace setup
