#include "base/line_break.h"

#include <algorithm>

#include "base/utf.h"

namespace setup {

namespace {

struct Range {
  char32_t first, last;
};

bool in_ranges(char32_t c, std::initializer_list<Range> ranges) {
  return std::any_of(ranges.begin(), ranges.end(), [c](Range r) { return c >= r.first && c <= r.last; });
}

bool is_space(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

bool is_cjk(char32_t c) {
  return in_ranges(c, {
                          {0x1100, 0x11FF},    // Hangul jamo
                          {0x2E80, 0x2FFF},    // CJK radicals, ideographic description
                          {0x3001, 0x303F},    // CJK symbols and punctuation
                          {0x3040, 0x30FF},    // hiragana, katakana
                          {0x3100, 0x31FF},    // bopomofo, Hangul compatibility jamo, kanbun, katakana extension
                          {0x3200, 0x4DBF},    // enclosed and compatibility CJK, extension A
                          {0x4E00, 0x9FFF},    // unified ideographs
                          {0xA960, 0xA97F},    // Hangul jamo extended A
                          {0xAC00, 0xD7FF},    // Hangul syllables, jamo extended B
                          {0xF900, 0xFAFF},    // compatibility ideographs
                          {0xFE30, 0xFE4F},    // compatibility forms
                          {0xFF01, 0xFFEF},    // full-width and half-width forms
                          {0x20000, 0x3FFFF},  // supplementary and tertiary ideographic planes
                      });
}

// May not start a line.
bool is_closing(char32_t c) {
  switch (c) {
    case ')': case ']': case '}': case '!': case '?': case ',': case '.': case ':': case ';':
    case 0x3001: case 0x3002:                                      // 、。
    case 0x3005: case 0x303B:                                      // 々 〻
    case 0x3009: case 0x300B: case 0x300D: case 0x300F: case 0x3011:  // 〉》」』】
    case 0x3015: case 0x3017: case 0x3019: case 0x301B: case 0x301E: case 0x301F:
    case 0x309D: case 0x309E: case 0x30FB: case 0x30FC: case 0x30FD: case 0x30FE:  // ゝゞ・ーヽヾ
    case 0xFF01: case 0xFF09: case 0xFF0C: case 0xFF0E: case 0xFF1A: case 0xFF1B: case 0xFF1F:  // ！）,．：；？
    case 0xFF3D: case 0xFF5D: case 0xFF61: case 0xFF63: case 0xFF64: case 0xFF70:
      return true;
    default:
      break;
  }
  // Small kana.
  switch (c) {
    case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049: case 0x3063: case 0x3083: case 0x3085:
    case 0x3087: case 0x308E: case 0x3095: case 0x3096:
    case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7: case 0x30A9: case 0x30C3: case 0x30E3: case 0x30E5:
    case 0x30E7: case 0x30EE: case 0x30F5: case 0x30F6:
      return true;
    default:
      return (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF67 && c <= 0xFF6F);  // katakana extension, half-width small
  }
}

// May not end a line.
bool is_opening(char32_t c) {
  switch (c) {
    case '(': case '[': case '{':
    case 0x3008: case 0x300A: case 0x300C: case 0x300E: case 0x3010:  // 〈《「『【
    case 0x3014: case 0x3016: case 0x3018: case 0x301A: case 0x301D:
    case 0xFF08: case 0xFF3B: case 0xFF5B: case 0xFF62:  // （［｛｢
      return true;
    default:
      return false;
  }
}

// The ellipses (… ‥) stay with what they follow, as Japanese and Chinese
// text writes them; only a space before them lets them start a line.
bool is_inseparable(char32_t c) { return c == 0x2025 || c == 0x2026; }

struct Char {
  char32_t code;
  std::size_t begin, end;
  float advance;
};

}  // namespace

bool may_break_between(char32_t before, char32_t after) {
  if (is_space(after) || is_closing(after) || is_opening(before)) return false;
  if (is_inseparable(after) && !is_space(before)) return false;
  return is_space(before) || is_cjk(before) || is_cjk(after);
}

std::vector<TextLine> break_lines(std::string_view utf8, float width, const std::function<float(char32_t)>& advance) {
  std::vector<Char> chars;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t begin = pos;
    const char32_t c = decode_utf8(utf8, pos);
    chars.push_back({c, begin, pos, c == '\n' ? 0.0f : advance(c)});
  }
  std::vector<TextLine> lines;
  // A line of chars [first, last): its bytes without the spaces it ends in.
  const auto emit = [&](std::size_t first, std::size_t last) {
    while (last > first && is_space(chars[last - 1].code)) --last;
    const std::size_t begin = first < chars.size() ? chars[first].begin : utf8.size();
    lines.push_back({begin, last > first ? chars[last - 1].end : begin});
  };
  std::size_t first = 0;  // the current line's first character
  for (;;) {
    // The line from `first` ends at a line feed, at the last break
    // opportunity before the character that overflows, or with the text.
    float x = 0;
    std::size_t last_break = 0;  // 0: none yet (a line never breaks before its first character)
    std::size_t next = first;
    for (; next < chars.size(); ++next) {
      const char32_t c = chars[next].code;
      if (c == '\n') break;
      if (next > first && may_break_between(chars[next - 1].code, c)) last_break = next;
      x += chars[next].advance;
      if (x > width && next > first && !is_space(c)) break;
    }
    if (next == chars.size()) {
      emit(first, next);
      return lines;
    }
    if (chars[next].code == '\n') {
      emit(first, next);
      first = next + 1;
      continue;
    }
    const std::size_t end = last_break ? last_break : next;
    emit(first, end);
    first = end;
    while (first < chars.size() && is_space(chars[first].code)) ++first;  // a wrapped line starts at its word
  }
}

}  // namespace setup
