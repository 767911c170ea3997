/*
 * Converts between UTF-8 and UTF-16 one code point at a time. Each direction decodes a code point,
 * puts U+FFFD in place of malformed input, and passes the result to the append function of the
 * other encoding. The append functions do not check their argument, so valid output rests on the
 * decoding side.
 */
#include "base/utf.h"

namespace setup {

namespace {

constexpr char32_t replacement = 0xFFFD;

bool is_high_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low_surrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void append_utf16(std::wstring& out, char32_t code) {
  if (code < 0x10000) {
    out.push_back(static_cast<wchar_t>(code));
  } else {
    // U+1F600 becomes 0xF600 here; its upper ten bits, 0x3D, give D83D and its lower ten, 0x200,
    // give DE00.
    code -= 0x10000;
    out.push_back(static_cast<wchar_t>(0xD800 + (code >> 10)));
    out.push_back(static_cast<wchar_t>(0xDC00 + (code & 0x3FF)));
  }
}

}  // namespace

// Expects a code point up to 0x10FFFF that is not a surrogate. U+20AC takes the three-byte branch
// and becomes E2 82 AC.
void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// pos must be less than text.size(), because the lead byte is read without a check.
char32_t decode_utf8(std::string_view text, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  // C0 and C1 could only begin overlong forms of ASCII, and F5 upwards would exceed 0x10FFFF, so
  // these fall to the last branch together with stray continuation bytes.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return replacement;
  }
  std::size_t i = pos + 1;
  for (int n = 1; n < length; ++n, ++i) {
    if (i >= text.size() || (byte(i) & 0xC0) != 0x80) {
      // In E2 82 41 the 41 is left unread, so the next call still returns the letter A.
      pos = i;  // a broken sequence ends before the offending byte
      return replacement;
    }
    code = (code << 6) | (byte(i) & 0x3F);
  }
  pos = i;
  // Refuses overlong forms: E0 80 AF yields 0x2F, below the minimum of 0x800, and would otherwise
  // pass as a slash. pos is already past the sequence, so it gives one U+FFFD.
  if (code < minimum || code > 0x10FFFF || is_high_surrogate(code) || is_low_surrogate(code)) {
    return replacement;
  }
  return code;
}

std::string utf8_from_utf16(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = static_cast<char16_t>(text[i]);
    if (is_high_surrogate(c) && i + 1 < text.size() && is_low_surrogate(static_cast<char16_t>(text[i + 1]))) {
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[i + 1]) - 0xDC00);
      // Skips the low half, which would otherwise be seen as unpaired and add a U+FFFD.
      ++i;
    } else if (is_high_surrogate(c) || is_low_surrogate(c)) {
      c = replacement;
    }
    append_utf8(out, c);
  }
  return out;
}

std::wstring utf16_from_utf8(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) append_utf16(out, decode_utf8(text, pos));
  return out;
}

}  // namespace setup
