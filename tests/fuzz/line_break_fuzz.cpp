// Line breaking of any text in any width: the lines come in order, lose
// nothing but the spaces and line feeds between them, and are no wider than
// the width unless a single character is; the paths found lie in the text,
// in order and apart.
#include "base/line_break.h"
#include "base/utf.h"
#include "fuzz_support.h"

namespace {

// A width of 0 to 3 for each character, as a font's advances vary.
float advance_of(char32_t c) { return static_cast<float>((static_cast<std::uint32_t>(c) * 2654435761u) >> 30); }

bool is_space_or_line_feed(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000 || c == '\n'; }

// Whether the bytes [begin, end) hold only spaces and line feeds.
bool only_spaces(std::string_view text, std::size_t begin, std::size_t end) {
  for (std::size_t pos = begin; pos < end;) {
    if (!is_space_or_line_feed(setup::decode_utf8(text, pos))) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const float width = static_cast<float>(data[0] % 64);
  const std::string_view text = fuzz::as_text(data + 1, size - 1);

  std::size_t after_last = 0;
  for (const setup::TextSpan path : setup::find_paths(text)) {
    fuzz::check(path.begin >= after_last && path.begin < path.end && path.end <= text.size(),
                "paths lie in the text, in order, apart and not empty");
    after_last = path.end;
  }

  const std::vector<setup::TextLine> lines = setup::break_lines(text, width, advance_of);
  fuzz::check(!lines.empty(), "every text has a line");
  std::size_t previous_end = 0;
  for (const setup::TextLine& line : lines) {
    fuzz::check(line.begin >= previous_end && line.begin <= line.end && line.end <= text.size(),
                "lines lie in the text, in order");
    fuzz::check(only_spaces(text, previous_end, line.begin), "only spaces and line feeds fall between lines");
    float line_width = 0;
    std::size_t characters = 0;
    for (std::size_t pos = line.begin; pos < line.end; ++characters) {
      line_width += advance_of(setup::decode_utf8(text, pos));
      fuzz::check(pos <= line.end, "a line ends between characters");
    }
    fuzz::check(line_width <= width || characters == 1, "a line is no wider than the width unless one character is");
    previous_end = line.end;
  }
  fuzz::check(only_spaces(text, previous_end, text.size()), "only spaces and line feeds follow the last line");
  return 0;
}
