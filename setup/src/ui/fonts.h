// The window's fonts.
//
// How font families map onto Dear ImGui: a family is a merged font chain.
// For each text size the window uses, the atlas holds one ImFont made of
// Noto Sans Regular (embedded), then ImGui's default face merged in, then for
// Chinese, Korean and Japanese a system CJK face merged last. ImGui takes a
// glyph from the first face of the chain that has it, so Latin, Cyrillic and
// Greek come from Noto Sans and CJK characters fall through to the CJK face.
//
// Sizes are em sizes: a 15-point text has the font's em square 15 points
// high, in every face of the chain. ImGui sizes a face by its ascent minus
// descent instead, so each face gets the ImGui size that makes its em the
// text size (Noto Sans: 1.362 em). A font's FontSize, ImGui's line height,
// is therefore that of Noto Sans: 1.362 times the text size.
// Each size is baked at size x DPI scale and drawn at 1 / scale, so layout
// stays in logical points and glyphs stay sharp. The rasteriser
// (stb_truetype) applies no hinting.
//
// The bytes of each face exist once for the life of the window and the atlas
// reads them where they lie, at every rebuild: the embedded Noto Sans, ImGui's
// default face (decompressed once), and the CJK file, mapped rather than read
// so that only the parts the glyphs need are ever loaded.
//
// CJK fonts are large, so only the characters the window needs are baked:
// the language's texts to begin with, and any character that appears later
// (a typed or pasted folder, a path from the registry) is noted and the atlas
// rebuilt before the next frame.
#pragma once

#include <imgui.h>

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sys/files.h"
#include "text.h"

namespace setup {

struct FontCandidate {
  std::string path;
  int face_index;
};

// The CJK files to try for the language, in order: the Windows fonts folder
// (windir\Fonts, windir defaulting to C:\Windows) with the language's files,
// then the two Noto CJK collection paths. Empty for the other languages.
std::vector<FontCandidate> cjk_candidates(Lang lang, std::optional<std::string> windir);

// One face of a font file, checked to be one stb_truetype can read.
struct FontFace {
  std::span<const std::uint8_t> bytes;  // the whole file
  int index = 0;                        // the face in a collection
  float size_per_em = 1;                // ImGui's size (ascent - descent) for a 1-point em
};

// The face at `index` of the bytes, or nothing when they are not a font stb_truetype can read: too short, not a
// font or collection, no such face, a table outside the file, a table it needs missing or too short.
std::optional<FontFace> font_face(std::span<const std::uint8_t> bytes, int index);

// Text sizes the window draws, in points: the text styles (Small 12.5,
// Body and Button 15, Heading 20) and the sizes the screens set directly.
inline constexpr float FONT_SIZES[] = {12.5f, 13.5f, 14.0f, 14.5f, 15.0f, 15.5f, 20.0f, 24.0f, 26.0f};
// The Monospace text style.
inline constexpr float MONOSPACE_SIZE = 14.0f;

// The faces' spans point into the embedded data and into the set's own
// buffer and mapping, which keep their place when the set is moved.
struct FontSet {
  FontFace noto_sans;                       // the embedded bytes
  std::vector<std::uint8_t> default_bytes;  // ImGui's default face, decompressed
  FontFace default_face;
  MappedFile cjk_file;
  std::optional<FontFace> cjk;  // in cjk_file
  std::string cjk_path;         // empty when no CJK face was found
  float scale = 1.0f;    // DPI scale the atlas was baked for
  bool needs_rebuild = true;
  std::map<float, ImFont*> fonts;  // the proportional family, by size
  ImFont* monospace = nullptr;
  std::unique_ptr<std::bitset<0x110000>> wanted = std::make_unique<std::bitset<0x110000>>();
  std::vector<ImWchar> ranges;
};

// Maps the CJK face for the language (the first candidate that can be read
// and is a font; a damaged file or another format is passed over) and notes
// the characters of the language's texts.
FontSet load_font_set(Lang lang);
// Notes the characters of a text; marks the atlas for a rebuild when one of
// them is new.
void note_text(FontSet& fonts, std::string_view utf8);
// Rebuilds the atlas for the DPI scale: one merged font per size.
void build_fonts(FontSet& fonts, ImFontAtlas& atlas, float scale);
// The font for a size (the nearest baked one).
ImFont* font_of(const FontSet& fonts, float size);

}  // namespace setup
