// Tables generated at build time from the Unicode Character Database by
// tools/gen_unicode_tables.py. Each table is sorted by code point.
#pragma once

#include <cstddef>

namespace setup::unicode_tables {

struct LowerMapping {
  char32_t from;
  unsigned char length;  // 1 to 3 code points
  char32_t to[3];
};

struct CodeRange {
  char32_t first;
  char32_t last;
};

extern const LowerMapping lower_mappings[];
extern const std::size_t lower_mappings_count;
extern const CodeRange white_space[];
extern const std::size_t white_space_count;
extern const CodeRange cased[];
extern const std::size_t cased_count;
extern const CodeRange case_ignorable[];
extern const std::size_t case_ignorable_count;

}  // namespace setup::unicode_tables
