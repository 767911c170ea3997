/*
 * Checks how the user's folders are worked out from two lookups, known folders and environment
 * variables, and which paths are derived from them. A fake system answers both lookups from maps,
 * so each test decides which source has a value. The later tables cover the install folder that
 * follows from a chosen folder, and the test for whether a path names the uninstaller.
 */
#include "sys/folders.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace setup {
namespace {

// A pretend system: which known folders answer and which variables are set.
struct FakeSystem {
  std::map<KnownFolder, std::string> known;
  // The transparent comparator lets find take a string_view without building a string first.
  std::map<std::string, std::string, std::less<>> env;

  // Both lambdas hold this pointer, so the FakeSystem must outlive the returned sources.
  FolderSources sources() const {
    return FolderSources{
        [this](KnownFolder f) -> std::optional<std::string> {
          auto it = known.find(f);
          // The explicit optional gives both branches a common type, which nullopt and a plain
          // string lack.
          return it == known.end() ? std::nullopt : std::optional<std::string>(it->second);
        },
        [this](std::string_view name) -> std::optional<std::string> {
          auto it = env.find(name);
          // A variable set to empty text comes back as an empty string, not as nullopt, so the
          // tests can tell it from an unset one.
          return it == env.end() ? std::nullopt : std::optional<std::string>(it->second);
        }};
  }
};

TEST(UserFolders, KnownFoldersComeFirst) {
  FakeSystem sys;
  sys.known = {{KnownFolder::LocalAppData, "C:\\Users\\A\\AppData\\Local"},
               {KnownFolder::RoamingAppData, "C:\\Users\\A\\AppData\\Roaming"},
               {KnownFolder::Programs, "C:\\Users\\A\\Start"},
               {KnownFolder::Desktop, "C:\\Users\\A\\Desk"}};
  // The variables point to another drive, so a value taken from the wrong source would show in the
  // result.
  sys.env = {{"LOCALAPPDATA", "X:\\L"}, {"APPDATA", "X:\\R"}, {"USERPROFILE", "X:\\U"}};
  const UserFolders f = user_folders_from(sys.sources());
  EXPECT_EQ(f.local_app_data, "C:\\Users\\A\\AppData\\Local");
  EXPECT_EQ(f.app_data, "C:\\Users\\A\\AppData\\Roaming");
  EXPECT_EQ(f.programs, "C:\\Users\\A\\Start");
  EXPECT_EQ(f.desktop, "C:\\Users\\A\\Desk");
  EXPECT_EQ(default_install_dir(f), "C:\\Users\\A\\AppData\\Local\\Programs\\Velmora DPS Meter");
  EXPECT_EQ(start_menu_shortcut_path(f), "C:\\Users\\A\\Start\\Velmora DPS Meter by Orvik.lnk");
  EXPECT_EQ(desktop_shortcut_path(f), "C:\\Users\\A\\Desk\\Velmora DPS Meter by Orvik.lnk");
  EXPECT_EQ(fight_history_dir(f), "C:\\Users\\A\\AppData\\Roaming\\Velmora DPS Meter");
}

TEST(UserFolders, EnvironmentIsTheFallback) {
  FakeSystem sys;
  sys.env = {{"LOCALAPPDATA", "X:\\L"}, {"APPDATA", "X:\\R"}, {"USERPROFILE", "X:\\U"}};
  const UserFolders f = user_folders_from(sys.sources());
  EXPECT_EQ(f.local_app_data, "X:\\L");
  EXPECT_EQ(f.app_data, "X:\\R");
  // Without the known folder, the programs folder is built below the roaming folder, and the
  // desktop below USERPROFILE.
  EXPECT_EQ(f.programs, "X:\\R\\Microsoft\\Windows\\Start Menu\\Programs");
  EXPECT_EQ(f.desktop, "X:\\U\\Desktop");
}

TEST(UserFolders, NothingFoundGivesEmptyAndRelativePaths) {
  const FakeSystem sys;
  const UserFolders f = user_folders_from(sys.sources());
  EXPECT_EQ(f.local_app_data, "");
  EXPECT_EQ(f.app_data, "");
  // Joining to an empty base adds no leading separator, so the result is a relative path and not
  // one at the root of a drive.
  EXPECT_EQ(f.programs, "Microsoft\\Windows\\Start Menu\\Programs");
  EXPECT_EQ(f.desktop, "Desktop");
  EXPECT_EQ(default_install_dir(f), "Programs\\Velmora DPS Meter");
}

TEST(UserFolders, SetButEmptyVariablesGiveEmptyPaths) {
  FakeSystem sys;
  // APPDATA is not set here. The programs path below C:\R therefore shows that the fallback builds
  // on the roaming folder already found, not on the variable.
  sys.known = {{KnownFolder::RoamingAppData, "C:\\R"}};
  sys.env = {{"LOCALAPPDATA", ""}, {"USERPROFILE", ""}};
  const UserFolders f = user_folders_from(sys.sources());
  EXPECT_EQ(f.local_app_data, "");
  EXPECT_EQ(f.programs, "C:\\R\\Microsoft\\Windows\\Start Menu\\Programs");
  EXPECT_EQ(f.desktop, "Desktop");
}

struct ChoiceCase {
  const char* chosen;
  // When true, the chosen folder is taken as it is, whatever its name.
  bool holds_app;
  const char* result;
};

class InstallDirChoiceTest : public testing::TestWithParam<ChoiceCase> {};

TEST_P(InstallDirChoiceTest, Chooses) {
  EXPECT_EQ(install_dir_for_choice(GetParam().chosen, GetParam().holds_app), GetParam().result);
}

// The product's folder is appended unless the last part of the choice already has that name,
// ignoring ASCII case and trailing separators. A match is returned exactly as given, so
// "D:/x/velmora dps meter//" keeps its slashes, while "Velmora DPS Meters" is a different name and
// gets the folder added.
INSTANTIATE_TEST_SUITE_P(
    Table, InstallDirChoiceTest,
    testing::Values(ChoiceCase{"D:\\Games", false, "D:\\Games\\Velmora DPS Meter"},
                    ChoiceCase{"D:\\Games\\", false, "D:\\Games\\Velmora DPS Meter"},
                    ChoiceCase{"D:\\", false, "D:\\Velmora DPS Meter"},
                    ChoiceCase{"D:\\Tools\\VELMORA DPS METER\\", false, "D:\\Tools\\VELMORA DPS METER\\"},
                    ChoiceCase{"D:/x/velmora dps meter//", false, "D:/x/velmora dps meter//"},
                    ChoiceCase{"Velmora DPS Meter", false, "Velmora DPS Meter"},
                    ChoiceCase{"D:\\Anything", true, "D:\\Anything"},
                    ChoiceCase{"D:\\Velmora DPS Meters", false, "D:\\Velmora DPS Meters\\Velmora DPS Meter"},
                    // ASCII-only comparison: the long s, which case folding
                    // turns into "s", does not make the product's name.
                    ChoiceCase{"D:\\Velmora DP\u017F Meter", false,
                               "D:\\Velmora DP\u017F Meter\\Velmora DPS Meter"}));

TEST(UninstallerName, ComparesTheFileNameWithAsciiCaseOnly) {
  EXPECT_TRUE(is_uninstaller_path("C:\\x\\uninstall.exe"));
  EXPECT_TRUE(is_uninstaller_path("C:\\x\\Uninstall.EXE"));
  EXPECT_TRUE(is_uninstaller_path("uninstall.exe"));
  EXPECT_FALSE(is_uninstaller_path("C:\\x\\my-uninstall.exe"));
  EXPECT_FALSE(is_uninstaller_path("C:\\x\\uninstall.exe.bak"));
  // The trailing separator makes this a folder, with no file name left to compare.
  EXPECT_FALSE(is_uninstaller_path("C:\\uninstall.exe\\"));
  // Each is "uninstall.exe" under some non-ASCII folding (see the command
  // line's cases).
  EXPECT_FALSE(is_uninstaller_path("C:\\x\\un\u0130nstall.exe"));
  EXPECT_FALSE(is_uninstaller_path("C:\\x\\un\u0131nstall.exe"));
  // The long s likewise becomes S in upper case.
  EXPECT_FALSE(is_uninstaller_path("C:\\x\\unin\u017Ftall.exe"));
  EXPECT_FALSE(is_uninstaller_path(""));
}

}  // namespace
}  // namespace setup
