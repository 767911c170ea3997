// UTF-8 <-> UTF-16: any input gives valid text without crashing, and valid
// text makes the round trip unchanged.
#include "base/utf.h"
#include "fuzz_support.h"

namespace {

bool has_unpaired_surrogate(std::wstring_view units) {
  for (std::size_t i = 0; i < units.size(); ++i) {
    const wchar_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::as_text(data, size);

  // The bytes as UTF-8.
  const std::wstring wide = setup::utf16_from_utf8(bytes);
  for (const wchar_t unit : wide) fuzz::check(unit >= 0 && unit <= 0xFFFF, "UTF-16 holds 16-bit units only");
  fuzz::check(!has_unpaired_surrogate(wide), "UTF-16 made from UTF-8 has no unpaired surrogate");
  const std::string back = setup::utf8_from_utf16(wide);
  fuzz::check(fuzz::is_valid_utf8(back), "the result is valid UTF-8");
  if (fuzz::is_valid_utf8(bytes)) fuzz::check(back == bytes, "valid UTF-8 makes the round trip unchanged");

  // The same bytes as UTF-16 units from Windows.
  const std::wstring units = fuzz::utf16_units(bytes);
  const std::string narrow = setup::utf8_from_utf16(units);
  fuzz::check(fuzz::is_valid_utf8(narrow), "UTF-16 with any units gives valid UTF-8");
  if (!has_unpaired_surrogate(units)) {
    fuzz::check(setup::utf16_from_utf8(narrow) == units, "valid UTF-16 makes the round trip unchanged");
  }
  return 0;
}
