// The user's folders, the temporary folder and the running executable, as a
// real system (Wine) reports them.
#include "sys/folders.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/path.h"
#include "base/utf.h"

namespace setup {
namespace {

// The size is checked first because the subtraction is unsigned: with a tail longer than s it
// would wrap round and substr would throw.
bool ends_with(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && same_path(s.substr(s.size() - tail.size()), tail);
}

// The variables the fallback would read point elsewhere for this case, so
// only answers of the known-folder lookup can pass it.
class VariablesElsewhere {
 public:
  VariablesElsewhere() {
    for (const wchar_t* name : NAMES) {
      wchar_t value[MAX_PATH] = {};
      const DWORD n = GetEnvironmentVariableW(name, value, MAX_PATH);
      // A count of 0 means the variable is missing or empty. It is saved as nothing, which the
      // destructor turns into a removal.
      saved_.push_back(n > 0 && n < MAX_PATH ? std::optional<std::wstring>(value) : std::nullopt);
      SetEnvironmentVariableW(name, L"Q:\\Elsewhere");
    }
  }
  // Puts the values back when the object leaves its scope, so the tests that follow see the
  // earlier environment. saved_ was filled in the order of NAMES, so one index serves both, and a
  // null value deletes the variable.
  ~VariablesElsewhere() {
    for (std::size_t i = 0; i < std::size(NAMES); ++i) {
      SetEnvironmentVariableW(NAMES[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
  }

 private:
  static constexpr const wchar_t* NAMES[] = {L"LOCALAPPDATA", L"APPDATA", L"USERPROFILE"};
  std::vector<std::optional<std::wstring>> saved_;
};

TEST(SystemFolders, KnownFoldersAnswer) {
  // This has to stand before user_folders(): the folders must be looked up while the variables
  // point to Q:\Elsewhere.
  const VariablesElsewhere elsewhere;
  const UserFolders f = user_folders();
  for (const std::string* path : {&f.local_app_data, &f.app_data, &f.programs, &f.desktop}) {
    EXPECT_EQ(path->find("Elsewhere"), std::string::npos) << *path << " came from the environment";
  }
  EXPECT_TRUE(ends_with(f.local_app_data, "AppData\\Local")) << f.local_app_data;
  EXPECT_TRUE(ends_with(f.app_data, "AppData\\Roaming")) << f.app_data;
  EXPECT_TRUE(ends_with(f.programs, "Start Menu\\Programs")) << f.programs;
  EXPECT_TRUE(ends_with(f.desktop, "Desktop")) << f.desktop;
  EXPECT_TRUE(ends_with(default_install_dir(f), "AppData\\Local\\Programs\\Velmora DPS Meter"));
}

TEST(SystemFolders, EnvironmentFallbackReadsRealVariables) {
  // Known folders are replaced by "not found"; the variables are the real ones.
  FolderSources sources = system_folder_sources();
  // Only this one source is replaced; the others, which read the environment, stay as the system
  // provides them.
  sources.known_folder = [](KnownFolder) { return std::optional<std::string>(); };
  SetEnvironmentVariableW(L"LOCALAPPDATA", L"Q:\\Local");
  // Two ways of having no value: APPDATA is set to an empty string, and USERPROFILE is removed by
  // the null pointer.
  SetEnvironmentVariableW(L"APPDATA", L"");
  SetEnvironmentVariableW(L"USERPROFILE", nullptr);
  const UserFolders f = user_folders_from(sources);
  EXPECT_EQ(f.local_app_data, "Q:\\Local");
  EXPECT_EQ(f.app_data, "");
  // With an empty base only the fixed tail is left, and it gets no leading separator: "" joined
  // with "Desktop" stays "Desktop", not "\Desktop".
  EXPECT_EQ(f.programs, "Microsoft\\Windows\\Start Menu\\Programs");
  EXPECT_EQ(f.desktop, "Desktop");
}

TEST(SystemFolders, TempFolderExistsAndEndsWithSeparator) {
  const std::string temp = temp_folder();
  // This check must be fatal, since back() on an empty string is undefined.
  ASSERT_FALSE(temp.empty());
  EXPECT_EQ(temp.back(), '\\');
  const DWORD attributes = GetFileAttributesW(utf16_from_utf8(temp).c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so without this check a missing folder would pass
  // the directory test below.
  ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TEST(SystemFolders, TempFolderFollowsTmp) {
  // GetTempPath(2)W reads TMP first; a changed variable shows it is asked each time.
  wchar_t old[MAX_PATH] = {};
  GetEnvironmentVariableW(L"TMP", old, MAX_PATH);
  SetEnvironmentVariableW(L"TMP", L"C:\\windows");
  // TMP was set without a trailing separator, so this also shows that the folder comes back as the
  // variable names it, apart from the separator.
  EXPECT_TRUE(same_path(temp_folder(), "C:\\windows\\")) << temp_folder();
  // old stays empty when TMP was not set, and then the variable is removed again rather than left
  // empty.
  SetEnvironmentVariableW(L"TMP", old[0] ? old : nullptr);
}

TEST(SystemFolders, RunningExecutable) {
  const auto path = running_exe_path();
  ASSERT_TRUE(path.has_value());
  // The tests run inside their own executable, so its name is the expected answer, and for the
  // same reason it does not count as the uninstaller.
  EXPECT_TRUE(ends_with(*path, "system_tests.exe")) << *path;
  EXPECT_FALSE(running_as_uninstaller());
}

TEST(SystemFolders, PathExistsForFilesAndFolders) {
  EXPECT_TRUE(path_exists(temp_folder()));
  EXPECT_TRUE(path_exists(*running_exe_path()));
  EXPECT_FALSE(path_exists(temp_folder() + "no-such-entry-here"));
}

}  // namespace
}  // namespace setup
