// Messages with their placeholder: the value goes in as is, in place of the
// first "{}" only; every language id gives one of the table's languages.
#include "fuzz_support.h"
#include "text/text.h"

namespace {

// Filling is checked twice per input: a table message picked by the first two bytes takes the rest
// as its value, then the rest is cut at its first NUL into a text and a value. Both results are
// compared piece by piece around the first placeholder.
void check_filled(std::string_view text, std::string_view value, const std::string& filled) {
  const std::size_t at = text.find("{}");
  if (at == std::string_view::npos) {
    fuzz::check(filled == text, "a text without placeholder comes back unchanged");
    return;
  }
  // The length comes first, so the offsets below lie within filled: "a{}b" with "xyz" gives 4 - 2
  // + 3 = 5, and the tail starts at 4.
  fuzz::check(filled.size() == text.size() - 2 + value.size(), "the placeholder's two characters become the value");
  fuzz::check(filled.compare(0, at, text.substr(0, at)) == 0, "the text before the placeholder is kept");
  fuzz::check(filled.compare(at, value.size(), value) == 0, "the value is inserted as is");
  fuzz::check(filled.compare(at + value.size(), std::string::npos, text.substr(at + 2)) == 0,
              "the text after the placeholder is kept, later placeholders included");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const auto msg = static_cast<setup::Msg>(data[0] % setup::MESSAGE_COUNT);
  const auto lang = static_cast<setup::Lang>(data[1] % setup::LANG_COUNT);
  const std::string_view rest = fuzz::as_text(data + 2, size - 2);

  check_filled(setup::message_text(msg, lang), rest, setup::format_message(msg, lang, rest));

  const std::size_t cut = rest.find('\0');
  const std::string_view text = rest.substr(0, cut);
  // Without a NUL, cut + 1 would wrap to 0 and make the whole text the value.
  const std::string_view value = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
  check_filled(text, value, setup::fill_placeholder(text, value));

  // Uses the raw bytes, before any modulo, so every 16-bit id can occur.
  const auto langid = static_cast<std::uint16_t>(data[0] | (data[1] << 8));
  fuzz::check(static_cast<std::size_t>(setup::lang_from_langid(langid)) < setup::LANG_COUNT,
              "every language id gives a language of the table");
  return 0;
}
