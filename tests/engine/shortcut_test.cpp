/*
 * Writes shell links into the temporary folder and reads them back through the shell to see what
 * was stored. create_shortcut does the writing; read_shortcut returns all properties, while
 * shortcut_target returns the target alone, or nothing when the file is absent or no link.
 * Failures are checked by their text, which joins the link path to an HRESULT in the form
 * com_error_text gives.
 */
#include "sys/shortcut.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <shlobj.h>

#include <regex>

#include "base/path.h"
#include "base/utf.h"
#include "support/fixtures.h"

namespace setup {
namespace {

using namespace testing_support;

TEST(Shortcut, OverwritesWithExactlyTheFourProperties) {
  const std::string link = join_path(temp_folder(), "test shortcut.lnk");
  // The first link differs in every argument, so anything left over from it would show after the
  // second call.
  ASSERT_TRUE(create_shortcut(link, "C:\\Old\\old.exe", "C:\\Old", "old").ok());
  ASSERT_TRUE(create_shortcut(link, "C:\\New Dir\\new.exe", "C:\\New Dir", "Velmora DPS Meter by Orvik").ok());
  const auto s = read_shortcut(link);
  ASSERT_TRUE(s);
  EXPECT_TRUE(same_path(s->target, "C:\\New Dir\\new.exe")) << s->target;
  EXPECT_EQ(s->working_dir, "C:\\New Dir");
  EXPECT_EQ(s->description, "Velmora DPS Meter by Orvik");
  // No icon is passed in: it is taken from the target, with index 0.
  EXPECT_EQ(s->icon_path, "C:\\New Dir\\new.exe");
  EXPECT_EQ(s->icon_index, 0);
  EXPECT_EQ(s->arguments, "");
  DeleteFileW(utf16_from_utf8(link).c_str());
}

// The uninstall decides by the target whether a shortcut is its own: the
// target must read back as written, also outside ASCII.
TEST(Shortcut, TargetReadsBackAndNothingForFilesThatAreNoShortcut) {
  const std::string link = join_path(temp_folder(), "target shortcut.lnk");
  // The second target mixes German, Cyrillic and Chinese letters, which no single-byte code page
  // holds together.
  for (const std::string target :
       {"C:\\Games\\Meter\\velmora-dps-meter.exe",
        "C:\\Spiele\\Gr\u00FC\u00DFe \u041C\u0435\u0442\u0440 \u8A08\\velmora-dps-meter.exe"}) {
    ASSERT_TRUE(create_shortcut(link, target, "C:\\", "d").ok());
    const auto read = shortcut_target(link);
    ASSERT_TRUE(read);
    EXPECT_TRUE(same_path(*read, target)) << *read;
  }
  write_bytes(link, "not a shortcut");
  EXPECT_FALSE(shortcut_target(link));
  // Deleting the file also sets up the last check, where there is no file at all.
  DeleteFileW(utf16_from_utf8(link).c_str());
  EXPECT_FALSE(shortcut_target(link));
}

TEST(Shortcut, MissingFolderFailsWithTheLinkPathAndTheComErrorText) {
  const std::string link = join_path(temp_folder(), "no such folder\\x.lnk");
  const Status result = create_shortcut(link, "C:\\a.exe", "C:\\", "d");
  ASSERT_FALSE(result.ok());
  // The system text is optional, but if present it must end in a non-space and one space before
  // the bracket, so a line break left at its end would fail.
  EXPECT_TRUE(std::regex_match(result.error(), std::regex(R"(.*: (.*[^ ] )?\(0x[0-9A-F]{8}\))")))
      << result.error();
  EXPECT_EQ(result.error().rfind(link + ": ", 0), 0u) << result.error();
  // 0x8007 marks a Win32 code wrapped in an HRESULT; error 3, for example, becomes 0x80070003.
  EXPECT_NE(result.error().find("(0x8007"), std::string::npos) << "a Win32 error as HRESULT: " << result.error();
}

TEST(Shortcut, WorksOnAThreadAlreadyInTheMultithreadedApartment) {
  // COM refuses to change a thread's apartment type. A callee whose own initialisation is refused
  // that way must not call CoUninitialize, or it would undo this one.
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED)));
  const std::string link = join_path(temp_folder(), "mta.lnk");
  EXPECT_TRUE(create_shortcut(link, "C:\\a.exe", "C:\\", "d").ok());
  EXPECT_TRUE(read_shortcut(link));
  // Still initialised: the shortcut call did not undo this thread's COM.
  IUnknown* probe = nullptr;
  EXPECT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                         reinterpret_cast<void**>(&probe))));
  if (probe) probe->Release();
  CoUninitialize();
  DeleteFileW(utf16_from_utf8(link).c_str());
}

TEST(ComErrorText, FormsForCodesWithAndWithoutMessage) {
  EXPECT_TRUE(std::regex_match(com_error_text(E_ACCESSDENIED), std::regex(R"(.*[^ ] \(0x80070005\))")))
      << com_error_text(E_ACCESSDENIED);
  // A code without a system message is given as bare hexadecimal, without brackets.
  EXPECT_EQ(com_error_text(static_cast<HRESULT>(0xA00FFFFF)), "0xA00FFFFF");
}

}  // namespace
}  // namespace setup
