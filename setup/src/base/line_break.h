// Where a text may be broken into lines, and its lines in a given width.
//
// Break opportunities, a small part of the Unicode line breaking rules that
// covers the window's texts in its 13 languages:
// - after a run of spaces (the spaces stay at the end of the line and take no
//   width there);
// - between two characters when either is a CJK character: ideographs,
//   kana, Hangul syllables and jamo, CJK and full-width punctuation;
// - never before a closing mark or a character that may not start a line
//   (、。，．：；！？）」』】 ー, small kana, iteration marks, and the Latin
//   ) ] } ! ? , . : ;), and never after an opening mark (（「『【, ( [ {);
// - never before an ellipsis (… ‥) unless a space comes before it;
// - a line feed always ends a line.
// Anything else, a Latin, Cyrillic or Greek word or a path, is never broken
// inside, unless it is wider than a whole line on its own: then it is broken
// after the last character that fits (at least one character per line).
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace setup {

// Whether a line may be broken between `before` and `after`.
bool may_break_between(char32_t before, char32_t after);

// One line of a text: the bytes [begin, end), without the spaces it ends in
// or the line feed that ended it.
struct TextLine {
  std::size_t begin, end;
};

// The lines of the UTF-8 text when no line may be wider than `width`; the
// advance of each character gives its width. An empty text is one empty
// line.
std::vector<TextLine> break_lines(std::string_view utf8, float width, const std::function<float(char32_t)>& advance);

}  // namespace setup
