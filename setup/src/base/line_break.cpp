#include "base/line_break.h"

#include <algorithm>
#include <array>
#include <cstdint>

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

bool is_hangul(char32_t c) {
  return in_ranges(c, {
                          {0x1100, 0x11FF},  // jamo
                          {0x3130, 0x318F},  // compatibility jamo
                          {0xA960, 0xA97F},  // jamo extended A
                          {0xAC00, 0xD7FF},  // syllables, jamo extended B
                          {0xFFA0, 0xFFDC},  // half-width
                      });
}

// Chinese and Japanese characters, which a line may break between.
bool is_ideographic(char32_t c) {
  if (is_hangul(c)) return false;
  return in_ranges(c, {
                          {0x2E80, 0x2FFF},    // CJK radicals, ideographic description
                          {0x3001, 0x303F},    // CJK symbols and punctuation
                          {0x3040, 0x30FF},    // hiragana, katakana
                          {0x3100, 0x31FF},    // bopomofo, kanbun, katakana extension
                          {0x3200, 0x4DBF},    // enclosed and compatibility CJK, extension A
                          {0x4E00, 0x9FFF},    // unified ideographs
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

bool is_separator(char32_t c) { return c == '\\' || c == '/'; }

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool is_ascii_alphanumeric(char32_t c) { return is_ascii_letter(c) || (c >= '0' && c <= '9'); }

// What a file or key name may hold; separators end a name, not a path.
bool is_name_char(char32_t c) {
  switch (c) {
    case '<': case '>': case ':': case '"': case '|': case '?': case '*':
      return false;
    default:
      return c >= 0x20 && c != 0x7F;
  }
}

struct Char {
  char32_t code;
  std::size_t begin, end;
  float advance;
};

std::vector<Char> decode(std::string_view utf8, const std::function<float(char32_t)>* advance) {
  std::vector<Char> chars;
  for (std::size_t pos = 0; pos < utf8.size();) {
    const std::size_t begin = pos;
    const char32_t c = decode_utf8(utf8, pos);
    chars.push_back({c, begin, pos, advance && c != '\n' ? (*advance)(c) : 0.0f});
  }
  return chars;
}

// Where a path that starts at chars[i] has its first name, after its root;
// 0 when no path starts there.
std::size_t path_root_end(const std::vector<Char>& chars, std::size_t i) {
  const auto at = [&](std::size_t k) { return k < chars.size() ? chars[k].code : char32_t{0}; };
  if (i > 0 && is_ascii_alphanumeric(at(i - 1))) return 0;  // inside a word
  const auto drive = [&](std::size_t k) {
    return is_ascii_letter(at(k)) && at(k + 1) == ':' && is_separator(at(k + 2));
  };
  if (drive(i)) return i + 3;
  if (is_separator(at(i)) && is_separator(at(i + 1))) {
    std::size_t k = i + 2;
    if ((at(k) == '?' || at(k) == '.') && is_separator(at(k + 1))) {  // \\?\ and \\.\ forms
      k += 2;
      return drive(k) ? k + 3 : k;
    }
    while (is_name_char(at(k)) && !is_separator(at(k))) ++k;  // the server
    return is_separator(at(k)) ? k + 1 : k;
  }
  // A registry root: HKCU, HKLM, HKEY_CURRENT_USER, ...
  if (at(i) != 'H' || at(i + 1) != 'K') return 0;
  std::size_t k = i + 2;
  while ((at(k) >= 'A' && at(k) <= 'Z') || at(k) == '_') ++k;
  return k > i + 2 && is_separator(at(k)) ? k + 1 : 0;
}

// A path as a range of chars, and where its first name starts.
struct PathChars {
  std::size_t begin, first_name, end;
};

std::vector<PathChars> path_chars(const std::vector<Char>& chars) {
  std::vector<PathChars> paths;
  for (std::size_t i = 0; i < chars.size();) {
    const std::size_t first_name = path_root_end(chars, i);
    if (first_name == 0) {
      ++i;
      continue;
    }
    std::size_t end = first_name;
    while (end < chars.size() && (is_name_char(chars[end].code) || is_separator(chars[end].code))) ++end;
    while (end > first_name && is_space(chars[end - 1].code)) --end;  // the text goes on after the path
    paths.push_back({i, first_name, end});
    i = end;
  }
  return paths;
}

// What a line may do before a character, weakest first: a line breaks at
// its last opportunity of the strongest kind it holds.
enum class Opportunity : std::uint8_t {
  None,
  InsideName,  // a path's name wider than the line
  AfterRoot,   // a path's root ("C:\") reads with its first name, unless both do not fit
  Break,
};
constexpr std::size_t OPPORTUNITY_KINDS = 4;

// The opportunity before each character (none before the first).
std::vector<Opportunity> opportunities(const std::vector<Char>& chars) {
  std::vector<Opportunity> before(chars.size(), Opportunity::None);
  for (std::size_t i = 1; i < chars.size(); ++i) {
    if (may_break_between(chars[i - 1].code, chars[i].code)) before[i] = Opportunity::Break;
  }
  for (const PathChars& path : path_chars(chars)) {
    for (std::size_t i = path.begin + 1; i < path.end; ++i) {
      const char32_t c = chars[i].code;
      if (i < path.first_name) {
        before[i] = Opportunity::None;
      } else if (i == path.first_name) {
        before[i] = Opportunity::AfterRoot;
      } else if (is_separator(chars[i - 1].code) && !is_separator(c) && !is_space(c)) {
        before[i] = Opportunity::Break;
      } else if (before[i] == Opportunity::Break) {
        before[i] = Opportunity::InsideName;
      }
    }
  }
  return before;
}

}  // namespace

bool may_break_between(char32_t before, char32_t after) {
  if (is_space(after) || is_closing(after) || is_opening(before)) return false;
  if (is_inseparable(after) && !is_space(before)) return false;
  return is_space(before) || is_ideographic(before) || is_ideographic(after);
}

std::vector<TextSpan> find_paths(std::string_view utf8) {
  const std::vector<Char> chars = decode(utf8, nullptr);
  std::vector<TextSpan> paths;
  for (const PathChars& path : path_chars(chars)) paths.push_back({chars[path.begin].begin, chars[path.end - 1].end});
  return paths;
}

std::vector<TextLine> break_lines(std::string_view utf8, float width, const std::function<float(char32_t)>& advance) {
  const std::vector<Char> chars = decode(utf8, &advance);
  const std::vector<Opportunity> before = opportunities(chars);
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
    // The last opportunity of each kind; 0: none yet (never before the line's first character).
    std::array<std::size_t, OPPORTUNITY_KINDS> last{};
    std::size_t next = first;
    for (; next < chars.size(); ++next) {
      const char32_t c = chars[next].code;
      if (c == '\n') break;
      if (next > first) last[static_cast<std::size_t>(before[next])] = next;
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
    std::size_t kind = OPPORTUNITY_KINDS - 1;
    while (kind > 0 && last[kind] == 0) --kind;
    const std::size_t end = kind > 0 ? last[kind] : next;
    emit(first, end);
    first = end;
    while (first < chars.size() && is_space(chars[first].code)) ++first;  // a wrapped line starts at its word
  }
}

}  // namespace setup
