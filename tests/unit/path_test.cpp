/*
 * Holds the path helpers to exact results: joining, comparing, telling absolute from relative,
 * containment in a folder, replacing an extension and splitting. Inputs are string literals and no
 * test creates a file, so what is checked is how the text of a path is treated. The groups depend
 * on each other's rules: joining needs the same idea of an absolute path that PathForms spells
 * out, and containment ignores case and separator style as the comparison does.
 */
#include "base/path.h"

#include <gtest/gtest.h>

namespace setup {
namespace {

TEST(JoinPath, OneBackslashBetween) {
  EXPECT_EQ(join_path("C:\\a", "b"), "C:\\a\\b");
  // A folder that already ends in a separator gets no second one, and a forward slash stays as
  // written: "C:/a/" gives "C:/a/b".
  EXPECT_EQ(join_path("C:\\a\\", "b"), "C:\\a\\b");
  EXPECT_EQ(join_path("C:/a/", "b"), "C:/a/b");
  // With an empty folder no separator is added; "\\Desktop" would point at the root of the current
  // drive.
  EXPECT_EQ(join_path("", "Desktop"), "Desktop");
  EXPECT_EQ(join_path("D:\\", "Velmora DPS Meter"), "D:\\Velmora DPS Meter");
  EXPECT_EQ(join_path("a", "Microsoft\\Windows\\Start Menu\\Programs"), "a\\Microsoft\\Windows\\Start Menu\\Programs");
}

// The UTF-16 form follows the same rule on text Windows delivered as it was.
TEST(JoinPath, WideTextJoinsTheSameWay) {
  EXPECT_EQ(join_path(std::wstring_view(L"C:\\d"), std::wstring_view(L"uninstall.exe")), L"C:\\d\\uninstall.exe");
  EXPECT_EQ(join_path(std::wstring_view(L"C:\\d/"), std::wstring_view(L"x")), L"C:\\d/x");
  EXPECT_EQ(join_path(std::wstring_view(L""), std::wstring_view(L"x")), L"x");
  // A high surrogate without its partner has no valid UTF-8 form, so a join that went through
  // UTF-8 would change the name.
  const std::wstring lone_surrogate{L'C', L':', L'\\', wchar_t(0xD800)};
  EXPECT_EQ(join_path(lone_surrogate, std::wstring_view(L"x")), lone_surrogate + L"\\x");
  EXPECT_EQ(join_path(std::wstring_view(L"C:\\d"), std::wstring_view(L"\\\\server\\share")), L"\\\\server\\share");
}

// Plain joining would give "C:\\a\\D:\\b", which names nothing, so the folder is dropped whenever
// the second part is absolute.
TEST(JoinPath, AbsoluteComponentReplacesTheFolder) {
  EXPECT_EQ(join_path("C:\\a", "D:\\b"), "D:\\b");
  EXPECT_EQ(join_path("C:\\a", "d:/b"), "d:/b");
  EXPECT_EQ(join_path("C:\\a", "\\\\server\\share"), "\\\\server\\share");
  EXPECT_EQ(join_path("C:\\a", "\\\\?\\C:\\x"), "\\\\?\\C:\\x");
}

struct SamePathCase {
  const char* a;
  const char* b;
  bool same;
};

class SamePathTest : public testing::TestWithParam<SamePathCase> {};

TEST_P(SamePathTest, Compares) {
  EXPECT_EQ(same_path(GetParam().a, GetParam().b), GetParam().same) << GetParam().a << " vs " << GetParam().b;
  // Swapping the arguments catches a normalization step that is applied to one side only.
  EXPECT_EQ(same_path(GetParam().b, GetParam().a), GetParam().same) << "symmetric";
}

// Case, separator style, trailing separators and surrounding whitespace (U+3000 included) make no
// difference, while a space inside a name does. U+0130 lowercases to two characters, "i" and
// U+0307, so a mapping of one character to one would fail that row. The short name PROGRA~1 stays
// different from its long form, because the names are compared as written.
INSTANTIATE_TEST_SUITE_P(
    Table, SamePathTest,
    testing::Values(
        SamePathCase{"C:\\A\\", "c:\\a", true},
        SamePathCase{"C:\\A", "C:\\A\\B", false},
        SamePathCase{"C:\\Users\\A\\AppData\\Local\\Programs\\Velmora DPS Meter\\",
                     "c:/users/a/appdata/local/programs/velmora dps meter", true},
        SamePathCase{"\\\\?\\C:\\Games\\x.exe", "C:\\Games\\X.EXE", true},
        SamePathCase{"//?/C:/Games", "c:\\games", true},
        SamePathCase{"  C:\\x \u3000", "c:\\X", true},
        SamePathCase{"C:\\x\\\\\\", "C:\\x", true},
        SamePathCase{"C:\\\u0414\u043E\u043A", "c:\\\u0434\u043E\u043A", true},
        SamePathCase{"C:\\\u0130", "c:\\i\u0307", true},
        SamePathCase{"C:\\PROGRA~1", "C:\\Program Files", false},
        SamePathCase{"x", "C:\\x", false},
        SamePathCase{"C:\\a b", "C:\\ab", false},
        SamePathCase{"", "", true},
        SamePathCase{"\\\\?", "\\\\?", true},
        // The \\?\ prefix is removed once, and only at the start.
        SamePathCase{"\\\\?\\\\\\?\\C:\\x", "C:\\x", false}));

TEST(PathForms, AbsoluteOnlyWithADriveAndSeparatorOrTwoSeparators) {
  for (const char* absolute : {"C:\\", "c:/x", "C:\\Users\\A", "\\\\server\\share", "\\\\?\\C:\\x", "//server/share"}) {
    EXPECT_TRUE(is_absolute_path(absolute)) << absolute;
  }
  // "C:x" depends on the current folder of drive C and "\\x" on the current drive, so neither is
  // absolute. The leading space in " C:\\x" counts here, although same_path ignores it.
  for (const char* relative : {"", "Velmora DPS Meter", "Programs\\Velmora DPS Meter", "C:", "C:x", "\\x", "/x",
                               " C:\\x", "1:\\x"}) {
    EXPECT_FALSE(is_absolute_path(relative)) << relative;
  }
}

TEST(PathForms, InsideAFolderAtAnyDepthButNotTheFolderItself) {
  EXPECT_TRUE(is_inside_folder("C:\\Games\\Meter\\a.exe", "c:/games/meter/"));
  EXPECT_TRUE(is_inside_folder("C:\\Games\\Meter\\bin\\a.exe", "C:\\Games\\Meter"));
  // A drive root keeps its separator, so the containment test must not demand a second one after
  // "C:\\".
  EXPECT_TRUE(is_inside_folder("C:\\x.exe", "C:\\"));
  EXPECT_FALSE(is_inside_folder("C:\\Games\\Meter", "C:\\Games\\Meter"));
  // "Meter Backup" begins with the text "Meter"; a bare prefix comparison would accept it, so the
  // match has to end at a separator.
  EXPECT_FALSE(is_inside_folder("C:\\Games\\Meter Backup\\a.exe", "C:\\Games\\Meter"));
  EXPECT_FALSE(is_inside_folder("C:\\Games\\a.exe", "C:\\Games\\Meter"));
}

TEST(WithExtension, ReplacesTheFileNamesExtension) {
  EXPECT_EQ(with_extension("C:\\a b\\velmora-dps-meter.exe", "exe.new"), "C:\\a b\\velmora-dps-meter.exe.new");
  EXPECT_EQ(with_extension("C:\\d\\uninstall.exe", "exe.new"), "C:\\d\\uninstall.exe.new");
  // The dot in "d.x" belongs to the folder; the search for an extension must stop at the last
  // separator.
  EXPECT_EQ(with_extension("C:\\d.x\\noext", "exe.new"), "C:\\d.x\\noext.exe.new");
  EXPECT_EQ(with_extension("C:\\d\\archive.tar.gz", "exe.new"), "C:\\d\\archive.tar.exe.new");
  // A dot that opens the name starts no extension, so the new one is appended instead of replacing
  // "hidden".
  EXPECT_EQ(with_extension("C:\\d\\.hidden", "exe.new"), "C:\\d\\.hidden.exe.new");
}

TEST(PathParts, FinalComponentAndParent) {
  EXPECT_EQ(final_component("C:\\dir\\uninstall.exe"), "uninstall.exe");
  EXPECT_EQ(final_component("C:/dir/a.exe"), "a.exe");
  EXPECT_EQ(final_component("name"), "name");
  // A path that ends in a separator has no file name, which is reported as nullopt and not as an
  // empty string.
  EXPECT_EQ(final_component("C:\\dir\\"), std::nullopt);
  EXPECT_EQ(final_component(""), std::nullopt);

  EXPECT_EQ(parent_folder("C:\\dir\\uninstall.exe"), "C:\\dir");
  // The root keeps its backslash, since "C:" alone means the current folder of that drive.
  EXPECT_EQ(parent_folder("C:\\uninstall.exe"), "C:\\");
  // The whole run of separators before the last name goes, not just one.
  EXPECT_EQ(parent_folder("\\\\srv\\share\\a\\\\b.exe"), "\\\\srv\\share\\a");
  EXPECT_EQ(parent_folder("uninstall.exe"), std::nullopt);
  EXPECT_EQ(parent_folder("C:\\dir\\"), std::nullopt);

  EXPECT_EQ(without_trailing_separators("C:\\a\\/\\"), "C:\\a");
  EXPECT_EQ(without_trailing_separators("\\"), "");
}

}  // namespace
}  // namespace setup
