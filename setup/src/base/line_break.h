// Where a text may be broken into lines, and its lines in a given width.
//
// Break opportunities, a small part of the Unicode line breaking rules that
// covers the window's texts in its 13 languages:
// - after a run of spaces (the spaces stay at the end of the line and take no
//   width there);
// - between two characters when either is a Chinese or Japanese character:
//   ideographs, kana, bopomofo, CJK and full-width punctuation. Korean is
//   written with spaces between words and breaks at them: Hangul is kept
//   together as a Latin word is;
// - never before a closing mark or a character that may not start a line
//   (、。，．：；！？）」』】 ー, small kana, iteration marks, and the Latin
//   ) ] } ! ? , . : ;), and never after an opening mark (（「『【, ( [ {);
// - never before an ellipsis (… ‥) unless a space comes before it;
// - a line feed always ends a line.
// Anything else, a Latin, Cyrillic, Greek or Korean word, is never broken
// inside, unless it is wider than a whole line on its own: then it is broken
// after the last character that fits (at least one character per line).
//
// An absolute path in a text (find_paths) is read by its names: it breaks
// only after a separator, never inside a name, not even at a space or
// between CJK characters there, unless a line holds no separator to break
// after (one name alone wider than the line): then the name breaks as text
// does, and failing that after the last character that fits.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace setup {

// Whether a line may be broken between `before` and `after` in running text.
bool may_break_between(char32_t before, char32_t after);

// A part of a text: the bytes [begin, end).
struct TextSpan {
  std::size_t begin, end;
  bool operator==(const TextSpan&) const = default;
};

// The absolute paths in a UTF-8 text, in order: each from its root, a drive
// ("C:\", "C:/"), two separators (network and "\\?\" forms) or a registry
// root ("HKCU\"), up to the first character no name may hold (< > : " | ? *
// or a control character) or the end of the text. The program names files
// and keys that way in its folder texts and its errors ("<path>: <reason>").
std::vector<TextSpan> find_paths(std::string_view utf8);

// One line of a text: the bytes [begin, end), without the spaces it ends in
// or the line feed that ended it.
using TextLine = TextSpan;

// The lines of the UTF-8 text when no line may be wider than `width`; the
// advance of each character gives its width. An empty text is one empty
// line.
std::vector<TextLine> break_lines(std::string_view utf8, float width, const std::function<float(char32_t)>& advance);

}  // namespace setup
