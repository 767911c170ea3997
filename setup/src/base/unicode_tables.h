// Tables generated at build time from the Unicode Character Database by
// tools/gen_unicode_tables.py. Each table is sorted by code point.
#pragma once

#include <cstddef>
#include <cstdint>

namespace setup::unicode_tables {

// `count` code points from `first`, `stride` apart, each of whose lower case
// is the one code point `delta` away.
struct LowerRun {
  char32_t first;
  std::uint16_t count;
  std::uint8_t stride;  // 1 or 2
  std::int32_t delta;
};

// A lower case of more than one code point.
struct LowerMapping {
  char32_t from;
  unsigned char length;  // 1 to 3 code points
  char32_t to[3];
};

struct CodeRange {
  char32_t first;
  char32_t last;
};

extern const LowerRun lower_runs[];
extern const std::size_t lower_runs_count;
extern const LowerMapping lower_multiples[];
extern const std::size_t lower_multiples_count;
extern const CodeRange white_space[];
extern const std::size_t white_space_count;
extern const CodeRange cased[];
extern const std::size_t cased_count;
extern const CodeRange case_ignorable[];
extern const std::size_t case_ignorable_count;

}  // namespace setup::unicode_tables
