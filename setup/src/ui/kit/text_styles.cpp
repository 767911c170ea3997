/*
 * Pairs each kind of text with a size from FONT_SIZES and a colour read from the palette at the
 * moment of the call, so a style kept across a palette change still holds the old colour.
 */
#include "ui/kit/text_styles.h"

#include "ui/kit/theme.h"

namespace setup {

namespace text_style {
TextStyle strip_title() { return {15.5f, theme::palette().text}; }
TextStyle screen_heading() { return {26.0f, theme::palette().text}; }
TextStyle result() { return {15.5f, theme::palette().text}; }
TextStyle plain() { return {14.5f, theme::palette().text}; }
TextStyle dim() { return {14.5f, theme::palette().muted_text}; }
TextStyle note() { return {14.5f, theme::palette().note_text}; }
TextStyle caption() { return {13.5f, theme::palette().muted_text}; }
TextStyle status() { return {14.0f, theme::palette().muted_text}; }
TextStyle warning() { return {14.0f, theme::palette().warning_text}; }
}  // namespace text_style

}  // namespace setup
