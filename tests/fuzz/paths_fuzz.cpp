// The path comparison and the lower-casing behind it: same_path is
// reflexive and symmetric and ignores letter case; lower-casing is idempotent.
#include "base/path.h"
#include "base/unicode.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const std::size_t cut = text.find('\0');
  // Without a NUL the whole input is the first path and the second is empty, so comparison with an
  // empty path is covered as well.
  const std::string a(text.substr(0, cut));
  const std::string b(cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1));

  fuzz::check(setup::same_path(a, a), "same_path is reflexive");
  // Only the two verdicts are compared; whether the paths match does not matter here.
  fuzz::check(setup::same_path(a, b) == setup::same_path(b, a), "same_path is symmetric");
  const std::string lower = setup::to_lower_full(a);
  fuzz::check(setup::to_lower_full(lower) == lower, "lower-casing is idempotent");
  fuzz::check(setup::same_path(a, lower), "a path is the same as its lower-case form");
  // Length is checked for this folding alone, as full Unicode lower-casing may change the number
  // of UTF-8 bytes.
  const std::string ascii = setup::to_lower_ascii(a);
  fuzz::check(setup::to_lower_ascii(ascii) == ascii && ascii.size() == a.size(),
              "ASCII folding is idempotent and keeps the length");
  fuzz::check(setup::same_path(a, ascii), "ASCII folding keeps the path the same");
  return 0;
}
