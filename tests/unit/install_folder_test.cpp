// The install-folder rules on the text alone: the normal form, the reasons
// a text is refused, the length, the folders that are never install
// folders; the version block a file's owner is read from; and the plan of
// an install from what is installed.
#include "base/install_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/utf.h"
#include "base/version_block.h"
#include "jobs/plan.h"

namespace setup {
namespace {

// Runs the folder rules over tables of typed text, reads strings back from version blocks built
// byte by byte, and plans installs from made-up existing ones. The first tests bring a text to its
// normal form or give the reason it is refused, then measure its length; the next compares folders
// with two kinds of protected list. Block nests nodes from single strings up to the root, so the
// reader can be tried on whole, cut and altered bytes. The last table turns each row into a test
// of its own.
struct NormalCase {
  const char* text;
  FolderIssue issue;
  const char* folder;  // the normal form; "" where there is none
};

TEST(NormalInstallFolder, FullPathsTakeTheirNormalFormAndOthersAReason) {
  // Outer blanks, forward slashes, doubled separators and dot steps are mended, not refused. A
  // trailing separator goes too, except at a drive's root, where "C:" alone would not be a full
  // path. Being a full path is judged before the characters, so "relative|bad" is NotFullPath
  // although it also holds a bad one. In "C:\\tab\there" the second escape is a real tab inside
  // the name.
  const NormalCase cases[] = {
      {"C:\\Games\\Velmora DPS Meter", FolderIssue::None, "C:\\Games\\Velmora DPS Meter"},
      {"  d:/Games//Meter/ \t", FolderIssue::None, "d:\\Games\\Meter"},
      {"C:\\qa\\..\\Velm\\sub\\..\\Meter", FolderIssue::None, "C:\\Velm\\Meter"},
      {"C:\\.\\a\\.\\b\\.", FolderIssue::None, "C:\\a\\b"},
      {"C:\\..\\..\\x", FolderIssue::None, "C:\\x"},  // as Windows resolves it: no higher than the root
      {"C:\\a\\..", FolderIssue::None, "C:\\"},
      {"C:\\", FolderIssue::None, "C:\\"},
      {"C:/", FolderIssue::None, "C:\\"},
      {"\\\\server\\share", FolderIssue::None, "\\\\server\\share"},
      {"\\\\server/share\\\\x\\..\\y\\", FolderIssue::None, "\\\\server\\share\\y"},
      {"\\\\server\\share\\..\\..", FolderIssue::None, "\\\\server\\share"},
      {"C:\\\u0418\u0433\u0440\u044B", FolderIssue::None, "C:\\\u0418\u0433\u0440\u044B"},
      {"C:\\a...b\\x y", FolderIssue::None, "C:\\a...b\\x y"},
      {"relative\\folder", FolderIssue::NotFullPath, ""},
      {"Velmora DPS Meter", FolderIssue::NotFullPath, ""},
      {"C:", FolderIssue::NotFullPath, ""},
      {"C:Games", FolderIssue::NotFullPath, ""},
      {"\\Games", FolderIssue::NotFullPath, ""},
      {"\\\\server", FolderIssue::NotFullPath, ""},
      {"\\\\server\\\\", FolderIssue::NotFullPath, ""},
      {"\\\\..\\share", FolderIssue::NotFullPath, ""},
      {"1:\\x", FolderIssue::NotFullPath, ""},
      {"", FolderIssue::NotFullPath, ""},
      {"   ", FolderIssue::NotFullPath, ""},
      {"relative|bad", FolderIssue::NotFullPath, ""},
      {"C:\\bad|name", FolderIssue::BadCharacter, ""},
      {"C:\\a:b", FolderIssue::BadCharacter, ""},
      {"C:\\a*b", FolderIssue::BadCharacter, ""},
      {"C:\\what?", FolderIssue::BadCharacter, ""},
      {"C:\\\"q\"", FolderIssue::BadCharacter, ""},
      {"C:\\<x>", FolderIssue::BadCharacter, ""},
      {"C:\\Games\" /passive", FolderIssue::BadCharacter, ""},
      {"C:\\tab\there", FolderIssue::BadCharacter, ""},
      {"C:\\Meter.", FolderIssue::BadCharacter, ""},     // Windows would write C:\Meter
      {"C:\\Meter \\x", FolderIssue::BadCharacter, ""},  // and C:\Meter\x
      {"C:\\a\u3000\\..", FolderIssue::BadCharacter, ""},  // the text's trimming would take it
      {"\\\\server\\share:x", FolderIssue::BadCharacter, ""},
      {"\\\\?\\C:\\x", FolderIssue::BadCharacter, ""},
      {"C:\\bad|name\\..", FolderIssue::BadCharacter, ""},  // a bad name taken back is still typed
  };
  for (const NormalCase& c : cases) {
    // 25 is the length of the longest name to be written in the folder; these texts are short
    // enough that the limit never decides a row.
    const FolderText normal = normal_install_folder(c.text, 25);
    EXPECT_EQ(normal.issue, c.issue) << c.text;
    EXPECT_EQ(normal.folder, c.folder) << c.text;
    // A refused text has no normal form to feed back in.
    if (c.issue != FolderIssue::None) continue;
    // Were the form to change on a second pass, a folder that is normalized again would stop
    // matching itself. "  d:/Games//Meter/ \t" gives "d:\Games\Meter", which must give just that
    // again.
    const FolderText again = normal_install_folder(normal.folder, 25);
    EXPECT_EQ(again.folder, normal.folder) << c.text << ": the normal form is its own";
  }
}

// The longest path written in the folder is the folder, a backslash and the
// longest name: it must stay below 260 UTF-16 units, the terminating NUL
// being the 260th.
TEST(NormalInstallFolder, TheLongestPathWrittenStaysWithinMaxPath) {
  constexpr std::size_t name = 25;
  // 259 - 1 - 25 - 3 leaves 230 letters after the three characters of "C:\". The folder is then
  // 233 long, and with a backslash and the name the path is exactly 259.
  const std::string fits = "C:\\" + std::string(259 - 1 - name - 3, 'a');
  // Stops the test if this arithmetic is off, since the checks below mean something only right at
  // the limit.
  ASSERT_EQ(fits.size() + 1 + name, 259u);
  EXPECT_EQ(normal_install_folder(fits, name).issue, FolderIssue::None);
  EXPECT_EQ(normal_install_folder(fits + "a", name).issue, FolderIssue::TooLong);
  EXPECT_EQ(normal_install_folder(fits + "a", name).folder, fits + "a") << "the folder is still named";
  // The dots that go away do not count; a character beyond the BMP counts twice.
  EXPECT_EQ(normal_install_folder(fits + "\\x\\..", name).issue, FolderIssue::None);
  // Four bytes of UTF-8 for one character, which UTF-16 writes as a pair of units.
  const std::string emoji = "\xF0\x9F\x98\x80";
  EXPECT_EQ(utf16_length(emoji), 2u);
  // The last letter gives way to the emoji: still 233 characters, but 234 units, so the path comes
  // to 260. Counting characters would let it through.
  EXPECT_EQ(normal_install_folder(fits.substr(0, fits.size() - 1) + emoji, name).issue, FolderIssue::TooLong);
  // A root's separator is its own.
  EXPECT_EQ(normal_install_folder("C:\\", 256).issue, FolderIssue::None);
  // "C:\" is 3 units long and needs no further separator: 3 + 256 = 259 fits and 3 + 257 = 260
  // does not. With a backslash added, 256 would already be refused.
  EXPECT_EQ(normal_install_folder("C:\\", 257).issue, FolderIssue::TooLong);
}

TEST(NeverInstallFolder, DrivesWindowsAndTheUsersOwnFoldersButNotFoldersInsideThem) {
  ProtectedFolders folders;
  // A tree covers the folder and everything below it. The match has to end at a separator, or
  // "C:\WindowsApps" would count as part of "C:\Windows".
  folders.trees = {"C:\\Windows"};
  // These cover only the folder itself, so a folder inside one is allowed. One entry ends in a
  // backslash and one row differs from it in case, and the two must still match.
  folders.folders = {"C:\\Program Files", "C:\\Users\\A", "C:\\Users\\A\\Documents\\", "C:\\Users\\A\\AppData\\Local\\Programs"};
  const struct {
    const char* folder;
    bool never;
  } cases[] = {
      {"C:\\", true},
      {"d:\\", true},
      {"\\\\server\\share", true},
      {"\\\\server\\share\\Meter", false},
      {"C:\\Windows", true},
      {"c:\\windows\\System32", true},
      {"C:\\Windows\\Temp\\Meter", true},
      {"C:\\WindowsApps", false},
      {"C:\\Program Files", true},
      {"C:\\Program Files\\Meter", false},
      {"C:\\Users\\A", true},
      {"C:\\USERS\\a\\documents", true},
      {"C:\\Users\\A\\Documents\\Meter", false},
      {"C:\\Users\\A\\AppData\\Local\\Programs", true},
      {"C:\\Users\\A\\AppData\\Local\\Programs\\Velmora DPS Meter", false},
      {"C:\\Games", false},
  };
  // The roots of drives and shares are in neither list, so the rule has to know them by their
  // form.
  for (const auto& c : cases) EXPECT_EQ(is_never_install_folder(c.folder, folders), c.never) << c.folder;
}

// A version block as a resource compiler writes it: each node's length,
// value length and type, its key, then its value and children, each
// four-aligned.
class Block {
 public:
  // The caller gives the value's length separately, because it is counted in UTF-16 units for text
  // and in bytes for binary data.
  static std::vector<std::uint8_t> node(std::string_view key, std::vector<std::uint8_t> value, bool text,
                                        std::uint16_t value_length, const std::vector<std::vector<std::uint8_t>>& children) {
    // Room for three 16-bit fields: the node's length, the value's length and the type.
    std::vector<std::uint8_t> out(6, 0);
    put16(out, 2, value_length);
    put16(out, 4, text ? 1 : 0);
    // Each character gets a zero high byte, which makes correct UTF-16 for ASCII keys only.
    for (const char c : key) out.insert(out.end(), {static_cast<std::uint8_t>(c), 0});
    out.insert(out.end(), {0, 0});
    // For "ProductName" the header, 11 units and the terminator take 6 + 22 + 2 = 30 bytes, padded
    // to 32. Padding counted from the node's own start stays right inside a parent, because the
    // parent places each child at a multiple of four.
    align(out);
    out.insert(out.end(), value.begin(), value.end());
    align(out);
    for (const auto& child : children) {
      out.insert(out.end(), child.begin(), child.end());
      align(out);
    }
    // Written last, when the size is known; it covers the header, key, value, children and
    // padding. The field has 16 bits, so a node must stay below 65536 bytes.
    put16(out, 0, static_cast<std::uint16_t>(out.size()));
    return out;
  }
  static std::vector<std::uint8_t> string(std::string_view key, std::string_view utf8) {
    std::vector<std::uint8_t> value;
    const std::wstring units = utf16_from_utf8(utf8);
    // The low byte of each unit comes first.
    for (const wchar_t u : units) value.insert(value.end(), {static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>(u >> 8)});
    value.insert(value.end(), {0, 0});
    // The length includes the terminator: "Orvik" is 6 units, though its value takes 12 bytes.
    return node(key, value, true, static_cast<std::uint16_t>(units.size() + 1), {});
  }
  // Built from the inside out, since a node needs its finished children. VarFileInfo comes before
  // StringFileInfo, so a reader has to step over a sibling to reach the strings.
  static std::vector<std::uint8_t> info(const std::vector<std::vector<std::uint8_t>>& strings) {
    const auto table = node("000004B0", {}, true, 0, strings);
    const auto string_info = node("StringFileInfo", {}, true, 0, {table});
    const auto var_info = node("VarFileInfo", {}, true, 0, {node("Translation", {0, 0, 0xB0, 0x04}, false, 4, {})});
    return node("VS_VERSION_INFO", std::vector<std::uint8_t>(52, 0), false, 52, {var_info, string_info});
  }

 private:
  // Overwrites two bytes that must already exist; it does not make the vector longer.
  static void put16(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<std::uint8_t>(v & 0xFF);
    out[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  static void align(std::vector<std::uint8_t>& out) {
    while (out.size() % 4) out.push_back(0);
  }
};

TEST(VersionBlock, ReadsAStringOfAnyTableAndNothingFromBrokenBytes) {
  const auto block = Block::info({Block::string("CompanyName", "Orvik"),
                                  Block::string("ProductName", "Velmora DPS Meter by Orvik"),
                                  Block::string("FileDescription", "Velmora DPS Meter by Orvik \u2014 \u0443\u0441\u0442\u0430\u043D\u043E\u0432\u043A\u0430")});
  EXPECT_EQ(version_string(block, "ProductName"), "Velmora DPS Meter by Orvik");
  EXPECT_EQ(version_string(block, "CompanyName"), "Orvik");
  EXPECT_EQ(version_string(block, "FileDescription"),
            "Velmora DPS Meter by Orvik \u2014 \u0443\u0441\u0442\u0430\u043D\u043E\u0432\u043A\u0430");
  EXPECT_EQ(version_string(block, "Product"), std::nullopt) << "whole keys only";
  EXPECT_EQ(version_string(block, "InternalName"), std::nullopt);
  // Every shorter cut of the block: read within its bytes or not at all.
  for (std::size_t size = 0; size < block.size(); ++size) {
    // A copy of exactly this size, so the bytes after the cut are not there to be read by chance.
    // The answer may be nothing, the whole name or a beginning of it, but no other text.
    const std::vector<std::uint8_t> cut(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(size));
    const auto name = version_string(cut, "ProductName");
    EXPECT_TRUE(!name || *name == "Velmora DPS Meter by Orvik" || std::string("Velmora DPS Meter by Orvik").starts_with(*name))
        << size;
  }
  auto other = block;
  // Byte 6 is the first of the root's key, right after the header. Everything else stays intact,
  // so the refusal can come only from the key.
  other[6] = 'W';  // another key than VS_VERSION_INFO
  EXPECT_EQ(version_string(other, "ProductName"), std::nullopt);
}

// Where an install goes, from what is installed: an existing install is
// updated where it is, whatever folder was chosen.
TEST(PlanInstall, ChosenFolderOnlyForAFirstInstall) {
  UserFolders folders;
  folders.local_app_data = "C:\\Users\\A\\AppData\\Local";
  folders.desktop = "C:\\no such folder here";
  const std::string default_dir = "C:\\Users\\A\\AppData\\Local\\Programs\\Velmora DPS Meter";
  // The blank at the end is deliberate: an update must give the recorded folder back exactly as it
  // stands, while "d:/old/meter" must still be recognized as the same place.
  const ExistingInstall installed{"D:\\Old\\Meter ", "2.8.0"};
  const struct {
    const char* name;
    std::optional<ExistingInstall> existing;
    std::optional<std::string> chosen;
    std::string dir;
    bool shortcut, chosen_used, update;
    std::optional<std::string> ignored;
  } cases[] = {
      {"default", std::nullopt, std::nullopt, default_dir, true, false, false, std::nullopt},
      {"chosen_trimmed", std::nullopt, "  E:\\Games\\Meter ", "E:\\Games\\Meter", true, true, false, std::nullopt},
      {"update_ignores_chosen", installed, "E:\\Games", installed.install_dir, false, false, true, "E:\\Games"},
      {"update_same_folder_other_form", installed, "d:/old/meter", installed.install_dir, false, false, true,
       std::nullopt},
      {"update_without_chosen", installed, std::nullopt, installed.install_dir, false, false, true, std::nullopt},
  };
  // A first install takes the chosen folder, trimmed, or the default one, and asks for a shortcut.
  // An update keeps its own folder.
  for (const auto& c : cases) {
    const InstallPlan plan = plan_install(c.existing, folders, c.chosen);
    EXPECT_EQ(plan.request.install_dir, c.dir) << c.name;
    EXPECT_EQ(plan.request.desktop_shortcut, c.shortcut) << c.name << ": an update keeps the user's (absent) shortcut";
    EXPECT_EQ(plan.folder_chosen, c.chosen_used) << c.name;
    EXPECT_EQ(plan.update, c.update) << c.name;
    // Set only when the chosen folder is a different place from the installed one. "E:\Games" is
    // reported as ignored; another spelling of the installed folder is not, since nothing was
    // overruled.
    EXPECT_EQ(plan.ignored_dir, c.ignored) << c.name;
  }
}

// The install folder's rule: an absolute folder, on a drive or a share,
// without a character a folder cannot have.
struct DirCase {
  const char* text;
  bool valid;
};

// Has no state of its own; it only carries one row to the test body, so each row passes or fails
// separately.
class ValidInstallDirTest : public testing::TestWithParam<DirCase> {};

TEST_P(ValidInstallDirTest, Judges) { EXPECT_EQ(is_valid_install_dir(GetParam().text), GetParam().valid) << GetParam().text; }

// Only the form of the text is judged here: "C:\" passes, although the rule for protected folders
// refuses a drive's root. Outer blanks are accepted, but a text of nothing else is not.
INSTANTIATE_TEST_SUITE_P(
    Table, ValidInstallDirTest,
    testing::Values(DirCase{"C:\\", true}, DirCase{"d:/", true}, DirCase{"  C:\\Games\\Meter  ", true},
                    DirCase{"Games\\Meter", false}, DirCase{"C:", false}, DirCase{"\\\\server", false},
                    DirCase{"C:\\a:b", false}, DirCase{"\\\\server\\share", true}, DirCase{"\\\\server\\share:x", false},
                    DirCase{"\\\\server/share\\dir", true}, DirCase{"\\\\server\\\\", false}, DirCase{"", false},
                    DirCase{"\\Games", false}, DirCase{"1:\\x", false}, DirCase{"C:\\a*b", false},
                    DirCase{"C:\\what?", false}, DirCase{"C:\\\"q\"", false}, DirCase{"C:\\<x>", false},
                    DirCase{"C:\\a|b", false}, DirCase{"C:\\\u0418\u0433\u0440\u044B", true}, DirCase{"   ", false}));

}  // namespace
}  // namespace setup
