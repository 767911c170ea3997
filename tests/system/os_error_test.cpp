// Error texts taken from real failures of the system, not built by hand.
#include "sys/os_error.h"

#include <gtest/gtest.h>

#include <regex>

#include "base/utf.h"
#include "sys/folders.h"

namespace setup {
namespace {

// Checks the form "path: message (os error code)" without fixing the message, which depends on the
// system and its language. For path "x" and code 5 the prefix "x: " has 3 characters and the
// suffix " (os error 5)" has 13, so the text must be longer than 16.
void expect_form(const std::string& text, const std::string& path, DWORD code) {
  const std::string prefix = path + ": ";
  const std::string suffix = " (os error " + std::to_string(code) + ")";
  // The strict comparison guarantees at least one character of message, which keeps the substr
  // calls and back() below within bounds.
  ASSERT_GT(text.size(), prefix.size() + suffix.size()) << text;
  EXPECT_EQ(text.substr(0, prefix.size()), prefix) << text;
  EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix) << text;
  const std::string message = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
  EXPECT_FALSE(message.empty());
  // The cast matters for messages with non-ASCII bytes: isspace is undefined for negative char
  // values.
  EXPECT_FALSE(std::isspace(static_cast<unsigned char>(message.back()))) << "trailing white space in: " << text;
  EXPECT_EQ(message.find('\n'), std::string::npos) << "one line: " << text;
  EXPECT_EQ(message.find('\r'), std::string::npos) << "one line: " << text;
}

TEST(OsError, MissingFile) {
  // The folder is missing as well as the file, which makes the system answer ERROR_PATH_NOT_FOUND
  // rather than ERROR_FILE_NOT_FOUND.
  const std::string path = temp_folder() + "no such folder\\no such file.txt";
  HANDLE h = CreateFileW(utf16_from_utf8(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_EQ(h, INVALID_HANDLE_VALUE);
  const DWORD code = GetLastError();
  EXPECT_EQ(code, static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  expect_form(path_error(path, code), path, code);
}

TEST(OsError, SharingViolation) {
  const std::string path = temp_folder() + "os-error-locked.txt";
  const std::wstring wide = utf16_from_utf8(path);
  // A share mode of 0 refuses every further open while this handle lives, which provokes the
  // violation below.
  HANDLE held = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  HANDLE second = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  const DWORD code = GetLastError();
  EXPECT_EQ(second, INVALID_HANDLE_VALUE);
  EXPECT_EQ(code, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  expect_form(path_error(path, code), path, code);
  // The handle shares nothing, not even deletion, so it must be closed before the file can be
  // deleted.
  CloseHandle(held);
  DeleteFileW(wide.c_str());
}

// The folder does not exist, so the open fails. expect_form then compares the path byte for byte,
// and a character lost or replaced on the way into the text would show.
TEST(OsError, NonAsciiPathIsKeptAsText) {
  const std::string path = temp_folder() + "\u0414\u0430\u043D\u043D\u044B\u0435\\\u6587\u4EF6.txt";
  HANDLE h = CreateFileW(utf16_from_utf8(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_EQ(h, INVALID_HANDLE_VALUE);
  const DWORD code = GetLastError();
  expect_form(path_error(path, code), path, code);
}

// expect_form insists on a message that is not empty, so path_error has to supply some wording
// even where the system has none.
TEST(OsError, CodeWithoutMessageStillHasTheForm) {
  const DWORD code = 0x2000FFFF;  // customer bit set: no system message
  expect_form(path_error("x", code), "x", code);
}

}  // namespace
}  // namespace setup
