/*
 * Checks the translated messages in two ways: a sweep over each message in each listed language
 * tests form, and a few literal texts test content. The remaining tests cover filling a message's
 * placeholder with a value and mapping a Windows language identifier to one of the languages. The
 * sweep relies on two hand-kept lists, all_langs and has_placeholder, which have to follow the
 * message table.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <string>

namespace setup {
namespace {

// A language missing from this list is skipped by the sweep without any failure, so a new one has
// to be added here too.
constexpr Lang all_langs[] = {Lang::Ru, Lang::En, Lang::De, Lang::Fr, Lang::Es, Lang::Pl, Lang::It,
                              Lang::Pt, Lang::Uk, Lang::ZhHans, Lang::ZhHant, Lang::Ko, Lang::Ja};

// The messages that take a value. The sweep demands exactly one "{}" in these and none in the
// others, in each language, so a translation that drops it fails.
bool has_placeholder(Msg m) {
  return m == Msg::HeadingUpdate || m == Msg::InstalledVersionNote || m == Msg::InstallFinished || m == Msg::Failed;
}

// Counts matches that don't overlap, as each search resumes after the last match. The searched
// text must not be empty: the position would then never advance and the loop would not end.
std::size_t count(std::string_view text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

TEST(MessageTable, EveryRecordIsInPlaceCompleteAndWellFormed) {
  for (std::size_t i = 0; i < MESSAGE_COUNT; ++i) {
    // The cast needs message values that run from 0 without gaps; comparing the stored key then
    // shows that record i sits at its own index.
    const Msg key = static_cast<Msg>(i);
    EXPECT_EQ(MESSAGE_TABLE[i].key, key) << "record " << i;
    for (const Lang lang : all_langs) {
      const std::string_view text = message_text(key, lang);
      SCOPED_TRACE("message " + std::to_string(i) + ", language " + std::to_string(static_cast<int>(lang)));
      EXPECT_FALSE(text.empty());
      EXPECT_EQ(count(text, "{}"), has_placeholder(key) ? 1u : 0u);
      // Equal counts mean that braces occur only as the pair "{}". A text with "{0}" has one "{"
      // but no "{}", and fails here.
      EXPECT_EQ(count(text, "{"), count(text, "{}"));
      EXPECT_EQ(count(text, "}"), count(text, "{}"));
      EXPECT_EQ(text.find('\''), std::string_view::npos) << "apostrophes are U+2019";
      EXPECT_EQ(text.find("..."), std::string_view::npos) << "ellipses are U+2026";
      // The two bytes are the UTF-8 form of U+00A0, the no-break space.
      EXPECT_EQ(text.find("\xC2\xA0"), std::string_view::npos) << "spaces are ordinary spaces";
      EXPECT_EQ(text.front() == ' ' || text.back() == ' ', false);
    }
  }
}

// The sweep can't notice two languages swapped within a record, since both texts are well formed;
// literal texts can.
TEST(MessageTable, SpotChecksAgainstTheWrittenTexts) {
  EXPECT_EQ(message_text(Msg::TitleSetup, Lang::Ja), "セットアップ");
  EXPECT_EQ(message_text(Msg::TitleUninstall, Lang::De), "Deinstallation");
  EXPECT_EQ(message_text(Msg::Close, Lang::Ru), "Закрыть");
  EXPECT_EQ(message_text(Msg::Browse, Lang::En), "Browse\u2026");
  EXPECT_EQ(message_text(Msg::Installing, Lang::En), "Installing\u2026");
  EXPECT_EQ(message_text(Msg::Uninstalling, Lang::En), "Uninstalling\u2026");
  EXPECT_EQ(message_text(Msg::InstallFolder, Lang::Fr), "Dossier d\u2019installation");
  EXPECT_EQ(message_text(Msg::NotInstalled, Lang::Uk), "Velmora DPS Meter не знайдено на цьому комп\u2019ютері.");
  EXPECT_EQ(message_text(Msg::DeleteUserData, Lang::En), "Also delete settings and fight history");
  EXPECT_EQ(message_text(Msg::UninstallFinished, Lang::En), "Velmora DPS Meter by Orvik has been uninstalled.");
  EXPECT_EQ(message_text(Msg::HeadingUpdate, Lang::Ko), "버전 {}(으)로 업데이트");
}

TEST(FormatMessage, ReplacesOnlyTheFirstPlaceholder) {
  EXPECT_EQ(format_message(Msg::Failed, Lang::En, "x: y (os error 5)"), "Something went wrong: x: y (os error 5)");
  EXPECT_EQ(format_message(Msg::Failed, Lang::Fr, "v"), "Échec : v");
  EXPECT_EQ(format_message(Msg::HeadingUpdate, Lang::En, "2.9.1"), "Update to version 2.9.1");
  EXPECT_EQ(format_message(Msg::InstallFinished, Lang::En, "2.9.1"), "Velmora DPS Meter by Orvik 2.9.1 is installed.");
  // A message without placeholder comes back unchanged.
  EXPECT_EQ(format_message(Msg::Done, Lang::En, "ignored"), "Done");
  // The value is inserted as is and not searched again.
  EXPECT_EQ(format_message(Msg::Failed, Lang::En, "{}"), "Something went wrong: {}");
  // The first "{}" at index 1 becomes "[{}]". The braces that came with the value and the later
  // placeholder both stay.
  EXPECT_EQ(fill_placeholder("a{}b{}c", "[{}]"), "a[{}]b{}c");
  EXPECT_EQ(fill_placeholder("{}", ""), "");
}

// A language identifier keeps the primary language in its low 10 bits and the sublanguage in the 6
// bits above.
struct LangCase {
  std::uint16_t langid;
  Lang lang;
};

class LangIdTest : public testing::TestWithParam<LangCase> {};

TEST_P(LangIdTest, MapsToLanguage) {
  EXPECT_EQ(lang_from_langid(GetParam().langid), GetParam().lang) << std::hex << GetParam().langid;
}

// For most rows the low 10 bits decide: 0xFC19 & 0x3FF is 0x19, Russian, just as for 0x0419.
// Chinese is the exception, as its rows share the primary value 0x04 and the sublanguage selects
// the script: 0x0804 has sublanguage 2 and gives ZhHans, 0x0C04 has 3 and gives ZhHant. Languages
// without a translation, and the value 0, fall back to English.
INSTANTIATE_TEST_SUITE_P(
    Table, LangIdTest,
    testing::Values(LangCase{0x0409, Lang::En}, LangCase{0x0809, Lang::En}, LangCase{0x0419, Lang::Ru},
                    LangCase{0x0422, Lang::Uk}, LangCase{0x0423, Lang::En},  // Belarusian is not Russian
                    LangCase{0x0416, Lang::Pt}, LangCase{0x0816, Lang::Pt}, LangCase{0x0C0A, Lang::Es},
                    LangCase{0x080A, Lang::Es}, LangCase{0x0407, Lang::De}, LangCase{0x0807, Lang::De},
                    LangCase{0x040C, Lang::Fr}, LangCase{0x0C0C, Lang::Fr}, LangCase{0x0410, Lang::It},
                    LangCase{0x0415, Lang::Pl}, LangCase{0x0411, Lang::Ja}, LangCase{0x0412, Lang::Ko},
                    LangCase{0x0804, Lang::ZhHans}, LangCase{0x1004, Lang::ZhHans}, LangCase{0x0004, Lang::ZhHans},
                    LangCase{0x7804, Lang::ZhHans}, LangCase{0x0404, Lang::ZhHant}, LangCase{0x0C04, Lang::ZhHant},
                    LangCase{0x1404, Lang::ZhHant}, LangCase{0x7C04, Lang::ZhHant}, LangCase{0x0000, Lang::En},
                    LangCase{0x041F, Lang::En},   // Turkish
                    LangCase{0x0819, Lang::Ru},   // Russian (Moldova): any sublanguage
                    LangCase{0xFC19, Lang::Ru})); // the sublanguage bits do not matter

}  // namespace
}  // namespace setup
