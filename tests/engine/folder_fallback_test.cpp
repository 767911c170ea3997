// The user's folders when the system cannot name them: an empty entry under
// "User Shell Folders" makes SHGetKnownFolderPath fail, as on a damaged
// profile, and the environment (or nothing) takes over.
#include <gtest/gtest.h>

#include <map>

#include "base/utf.h"
#include "sys/folders.h"
#include "sys/handles.h"

namespace setup {
namespace {

// Blanks the registry entries for the user's folders and checks which paths user_folders builds
// from the environment instead. SetUp saves the entries and variables and then empties the
// entries; each test sets or clears the variables before it asks for the folders, and TearDown
// writes the saved values back. The entries are the real ones of the user who runs the test, so
// the saving must come before the blanking.
constexpr wchar_t shell_folders[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
constexpr const wchar_t* folder_values[] = {L"Local AppData", L"AppData", L"Programs", L"Desktop"};

class FolderFallbackTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, shell_folders, 0, KEY_READ | KEY_WRITE, key.receive()), ERROR_SUCCESS);
    for (const wchar_t* name : folder_values) {
      wchar_t data[1024];
      DWORD size = sizeof data;
      DWORD type = 0;
      if (RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS) {
        // The size is in bytes and includes the ending null: "abc" takes 8, and 8 / 2 - 1 = 3
        // characters.
        saved[name] = {type, std::wstring(data, size / 2 - 1)};
      }
      // Two bytes are just the ending null, which makes the entry present but empty.
      RegSetValueExW(key.get(), name, 0, REG_EXPAND_SZ, reinterpret_cast<const BYTE*>(L""), 2);
    }
    for (const wchar_t* var : {L"LOCALAPPDATA", L"APPDATA", L"USERPROFILE"}) {
      wchar_t value[1024] = {};
      if (GetEnvironmentVariableW(var, value, 1024)) saved_env[var] = value;
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      // The saved type goes back too, as text with %variables% is expanded only under
      // REG_EXPAND_SZ.
      RegSetValueExW(key.get(), name.c_str(), 0, value.first, reinterpret_cast<const BYTE*>(value.second.c_str()),
                     static_cast<DWORD>((value.second.size() + 1) * 2));
    }
    for (const auto& [var, value] : saved_env) SetEnvironmentVariableW(var.c_str(), value.c_str());
  }

  // Stays open until the fixture is destroyed, because TearDown still writes through it.
  UniqueKey key;
  std::map<std::wstring, std::pair<DWORD, std::wstring>> saved;
  std::map<std::wstring, std::wstring> saved_env;
};

TEST_F(FolderFallbackTest, EnvironmentVariablesStandIn) {
  SetEnvironmentVariableW(L"LOCALAPPDATA", L"D:\\Local");
  SetEnvironmentVariableW(L"APPDATA", L"D:\\Roaming");
  SetEnvironmentVariableW(L"USERPROFILE", L"D:\\Profile");
  const UserFolders f = user_folders();
  EXPECT_EQ(f.local_app_data, "D:\\Local");
  EXPECT_EQ(f.app_data, "D:\\Roaming");
  EXPECT_EQ(f.programs, "D:\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs");
  EXPECT_EQ(f.desktop, "D:\\Profile\\Desktop");
  EXPECT_EQ(default_install_dir(f), "D:\\Local\\Programs\\Velmora DPS Meter");
}

TEST_F(FolderFallbackTest, NothingAtAllGivesRelativePaths) {
  // A null value deletes the variable.
  for (const wchar_t* var : {L"LOCALAPPDATA", L"APPDATA", L"USERPROFILE"}) SetEnvironmentVariableW(var, nullptr);
  const UserFolders f = user_folders();
  EXPECT_EQ(f.local_app_data, "");
  EXPECT_EQ(f.app_data, "");
  // No leading backslash: with one, the path would point at the root of the current drive.
  EXPECT_EQ(f.programs, "Microsoft\\Windows\\Start Menu\\Programs");
  EXPECT_EQ(f.desktop, "Desktop");
  EXPECT_EQ(default_install_dir(f), "Programs\\Velmora DPS Meter");
  EXPECT_FALSE(desktop_shortcut_exists(f));
}

}  // namespace
}  // namespace setup
