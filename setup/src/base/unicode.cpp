/*
 * Lower-cases and trims UTF-8 text with the help of sorted tables searched by bisection.
 * to_lower_full first decodes the whole text into code points, since the sigma rule looks at
 * neighbours on both sides, then maps and encodes them one by one. Trimming decodes in place and
 * returns a view into the caller's bytes. Both rely on decode_utf8 advancing on broken input too,
 * or their loops would not end.
 */
#include "base/unicode.h"

#include <algorithm>
#include <vector>

#include "base/unicode_tables.h"
#include "base/utf.h"

namespace setup {

namespace {

namespace tables = unicode_tables;

// upper_bound finds the first range that starts after code, so only the one before it can hold
// code. This needs ranges that are sorted and do not overlap. A code below the first range must be
// caught before it - 1 is read.
bool in_ranges(const tables::CodeRange* ranges, std::size_t count, char32_t code) {
  const tables::CodeRange* end = ranges + count;
  const auto* it = std::upper_bound(ranges, end, code,
                                    [](char32_t c, const tables::CodeRange& r) { return c < r.first; });
  return it != ranges && code <= (it - 1)->last;
}

bool is_cased(char32_t c) { return in_ranges(tables::cased, tables::cased_count, c); }
bool is_case_ignorable(char32_t c) { return in_ranges(tables::case_ignorable, tables::case_ignorable_count, c); }

// The full lower case of one code point into `out`; returns how many code
// points it has, 0 when the code point is its own lower case.
int lower_case_of(char32_t code, char32_t (&out)[3]) {
  const tables::LowerMapping* multiples_end = tables::lower_multiples + tables::lower_multiples_count;
  // Searched before the runs, so an entry here wins over a run that covers the same code point.
  const auto* multiple = std::lower_bound(tables::lower_multiples, multiples_end, code,
                                          [](const tables::LowerMapping& m, char32_t c) { return m.from < c; });
  if (multiple != multiples_end && multiple->from == code) {
    std::copy(multiple->to, multiple->to + multiple->length, out);
    return multiple->length;
  }
  const tables::LowerRun* runs_end = tables::lower_runs + tables::lower_runs_count;
  const auto* run = std::upper_bound(tables::lower_runs, runs_end, code,
                                     [](char32_t c, const tables::LowerRun& r) { return c < r.first; });
  if (run == tables::lower_runs) return 0;
  --run;
  const char32_t offset = code - run->first;
  // Take a run with first 0x100, stride 2 and count 3: 0x104 has index 2 and is mapped, while
  // 0x103 falls between steps and 0x106 has index 3, past the end, so both return 0.
  if (offset % run->stride != 0 || offset / run->stride >= run->count) return 0;
  out[0] = static_cast<char32_t>(static_cast<std::int64_t>(code) + run->delta);
  return 1;
}

constexpr char32_t capital_sigma = 0x03A3;
constexpr char32_t final_sigma = 0x03C2;

// Final_Sigma: a cased letter (then case-ignorables) before, and no
// case-ignorables followed by a cased letter after.
bool ends_word(const std::vector<char32_t>& codes, std::size_t at) {
  // Steps back over case-ignorables to the first character that decides. Reaching the start
  // without one leaves cased_before false, so a sigma standing alone gets its ordinary lower case.
  std::size_t i = at;
  bool cased_before = false;
  while (i > 0) {
    const char32_t c = codes[--i];
    if (is_case_ignorable(c)) continue;
    cased_before = is_cased(c);
    break;
  }
  if (!cased_before) return false;
  for (std::size_t j = at + 1; j < codes.size(); ++j) {
    if (is_case_ignorable(codes[j])) continue;
    return !is_cased(codes[j]);
  }
  return true;
}

}  // namespace

std::string to_lower_full(std::string_view utf8) {
  std::vector<char32_t> codes;
  codes.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) codes.push_back(decode_utf8(utf8, pos));

  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const char32_t c = codes[i];
    if (c < 0x80) {
      out.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c));
    } else if (c == capital_sigma && ends_word(codes, i)) {
      append_utf8(out, final_sigma);
    } else {
      char32_t lower[3];
      const int length = lower_case_of(c, lower);
      // Length 0 means no mapping: the character is copied, and lower, still unset, is not read.
      if (length == 0) append_utf8(out, c);
      for (int k = 0; k < length; ++k) append_utf8(out, lower[k]);
    }
  }
  return out;
}

bool is_white_space(char32_t code) { return in_ranges(tables::white_space, tables::white_space_count, code); }

std::string_view trim_white_space(std::string_view utf8) {
  std::size_t begin = 0;
  while (begin < utf8.size()) {
    // A trial position: begin moves only once the decoded character proves to be white space, so
    // it stops at the first byte of the text to keep.
    std::size_t next = begin;
    if (!is_white_space(decode_utf8(utf8, next))) break;
    begin = next;
  }
  // Marks the byte after the last character that is not white space, so inner spaces survive. For
  // " a b " begin is 1 and end finishes at 4, giving "a b"; text of white space alone gives an
  // empty view.
  std::size_t end = begin;
  for (std::size_t pos = begin; pos < utf8.size();) {
    if (!is_white_space(decode_utf8(utf8, pos))) end = pos;
  }
  return utf8.substr(begin, end - begin);
}

// The byte length stays the same, so offsets found in the result also hold in text; the command
// line parser depends on this.
std::string to_lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return out;
}

}  // namespace setup
