// The window's fonts.
//
// How font families map onto Dear ImGui: a family is a merged font chain.
// For each text size the window uses, the atlas holds one ImFont made of
// Noto Sans Regular (embedded), then ImGui's default face merged in, then for
// Chinese, Korean and Japanese a system CJK face merged last. ImGui takes a
// glyph from the first face of the chain that has it, so Latin, Cyrillic and
// Greek come from Noto Sans and CJK characters fall through to the CJK face.
//
// Sizes are ImGui's pixel heights (SizePixels, a face's ascent minus its
// descent): a 15-point text is a line 15 points high. Merged faces share the
// line of the first: their glyphs sit on Noto Sans' baseline.
// Each size is baked at size x DPI scale and drawn at 1 / scale, so layout
// stays in logical points and glyphs stay sharp: a line is the size high,
// unrounded, and FreeType (through the toolkit's FreeType builder)
// rasterises the glyphs at its whole pixels with light hinting, which holds
// horizontal strokes on the pixel grid and leaves the shapes' widths alone
// (FreeType's auto-hinter for TrueType faces, their instructions unused;
// the CFF driver's own hinting for CFF ones).
//
// In Chinese, Japanese and Korean the CJK face is baked at a pixel height
// whose em is at least CJK_MIN_EM points: at the text styles' small sizes its
// ideographs would otherwise be about 9.5 pixels wide at 100 %, where dense
// characters run together. Latin text in those screens keeps its size (it
// comes from Noto Sans, first in the chain), and so do the lines.
//
// The bytes of each face exist once for the life of the window and the atlas
// reads them where they lie, at every rebuild: the embedded Noto Sans, ImGui's
// default face (decompressed once), and the CJK file, mapped rather than read
// so that only the parts the glyphs need are ever loaded.
//
// CJK fonts are large, so only the characters the window needs are baked:
// the language's texts in every size to begin with; a character that appears
// later (a typed or pasted folder, a path from the registry) is noted with
// the size that draws it and baked into that size only before the next
// frame: rasterised into the atlas's free rows where there is room (a few
// glyphs, no rebuild), else with the atlas rebuilt.
//
// The atlas's pixels are needed only until the renderer has them: the
// window frees them after each upload (ImFontAtlas::ClearTexData). A glyph
// added later is therefore also kept as a patch of its own, which the
// window copies into the texture; a rebuild makes the pixels anew.
//
// The atlas fits the renderer's largest texture (GL_MAX_TEXTURE_SIZE, 1024
// on Windows' generic OpenGL 1.1): its width is capped at that, and when the
// glyphs would still reach past it they are baked at DPI scale 1 (drawn
// enlarged, blurred but whole). A bake renders no more glyph area than the
// texture holds (glyphs past that are left out, and the bake counts as not
// fitting); when even the bake at scale 1 does not fit, the CJK face is
// dropped and the text drawn without it.
#pragma once

#include <imgui.h>
#include <imgui_freetype.h>

#include <bitset>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sys/files.h"
#include "text/text.h"
#include "ui/kit/images.h"

namespace setup {

struct FontCandidate {
  std::string path;
  int face_index;
};

// The CJK files to try for the language, in order: the Windows fonts folder
// (windir\Fonts, windir defaulting to C:\Windows) with the language's files,
// then the two Noto CJK collection paths. Empty for the other languages.
std::vector<FontCandidate> cjk_candidates(Lang lang, std::optional<std::string> windir);

// One face of a font file, checked to be one FreeType opens.
struct FontFace {
  std::span<const std::uint8_t> bytes;  // the whole file
  int index = 0;                        // the face in a collection
  float height_per_em = 1.0f;           // ascent minus descent, in ems: a pixel height's em is height / this
};

// The face at `index` of the bytes, or nothing when FreeType does not open it as a scalable face with a Unicode
// character map (not a font or collection, no such face, damaged tables), or when its proportions would make
// glyphs no atlas holds (base/font_tables.h).
std::optional<FontFace> font_face(std::span<const std::uint8_t> bytes, int index);

// Text sizes the window draws, in points: the text styles (Small 12.5,
// Body and Button 15, Heading 20) and the sizes the screens set directly.
inline constexpr float FONT_SIZES[] = {12.5f, 13.5f, 14.0f, 14.5f, 15.0f, 15.5f, 20.0f, 24.0f, 26.0f};
// No CJK glyph is drawn with an em below this, in points.
inline constexpr float CJK_MIN_EM = 12.0f;
// How FreeType hints the glyphs.
inline constexpr unsigned FONT_BUILDER_FLAGS = ImGuiFreeTypeBuilderFlags_LightHinting;
// The Monospace text style.
inline constexpr float MONOSPACE_SIZE = 14.0f;
// The folder field's text.
inline constexpr float FIELD_TEXT_SIZE = 14.0f;
// No atlas grows past this side, whatever the renderer allows.
inline constexpr int LARGEST_ATLAS = 4096;

// The faces' spans point into the embedded data and into the set's own
// buffer and mapping, which keep their place when the set is moved.
struct FontSet {
  FontFace noto_sans;                       // the embedded bytes
  std::vector<std::uint8_t> default_bytes;  // ImGui's default face, decompressed
  FontFace default_face;
  MappedFile cjk_file;
  std::optional<FontFace> cjk;  // in cjk_file
  std::string cjk_path;         // empty when no CJK face was found, or it was dropped
  float scale = 1.0f;        // DPI scale the atlas was built for
  float baked_scale = 1.0f;  // the scale its glyphs were rasterised at: `scale`, or 1 when that would not fit
  int texture_limit = LARGEST_ATLAS;  // the side the atlas was made to fit
  bool needs_rebuild = true;  // the atlas lacks a character noted: refresh_fonts before the next frame
  bool full_rebuild = true;   // ... one for every size, or nothing is baked yet
  std::map<float, ImFont*> fonts;  // the proportional family, by size
  ImFont* monospace = nullptr;
  // Characters baked into every size.
  std::unique_ptr<std::bitset<0x110000>> wanted = std::make_unique<std::bitset<0x110000>>();
  // Characters noted later, by the size that draws them (one of FONT_SIZES).
  std::map<float, std::set<char32_t>> extra;
  std::vector<std::pair<float, char32_t>> pending;  // of `extra`, not in the atlas yet
  bool rebuilt = true;                  // made anew since this was last cleared (to upload it whole)
  std::vector<AlphaPatch> patches;      // glyphs added to the atlas since it was made, for the texture
  // The free rows below the atlas's glyphs, where pending glyphs go: a row
  // of glyphs from `shelf_x` on at `shelf_y`, `shelf_height` high so far.
  int shelf_x = 0, shelf_y = 0, shelf_height = 0;
  std::vector<ImWchar> ranges;                    // of `wanted`
  std::map<float, std::vector<ImWchar>> size_ranges;  // of `wanted` and the size's `extra`
};

// Notes the characters of the language's texts and maps the CJK face for the
// language: the first candidate that can be read, is a font, and loads the
// texts' characters in good time (a damaged file, another format, or a face
// whose glyphs take far longer than any real one's is passed over).
FontSet load_font_set(Lang lang);
// Notes the characters of a text for every size; marks the atlas for a
// rebuild when one of them is new.
void note_text(FontSet& fonts, std::string_view utf8);
// Notes the characters of a text drawn at a size (the nearest of FONT_SIZES);
// marks the atlas for a rebuild when one of them is new to that size.
void note_text(FontSet& fonts, std::string_view utf8, float size);
// Rebuilds the atlas for the DPI scale: one merged font per size, within
// `texture_limit` pixels each way (see above). Sets fonts.texture_limit.
void build_fonts(FontSet& fonts, ImFontAtlas& atlas, float scale, int texture_limit = LARGEST_ATLAS);
// Brings the atlas up to date before a frame: the characters noted since
// the last call rasterised into its free rows (and its pixels, where they
// are still kept) and added to fonts.patches, or the atlas rebuilt when
// they do not fit, the scale has changed, or the limit is below the
// atlas's size. Returns whether the atlas's pixels changed (the texture is
// then uploaded again).
bool refresh_fonts(FontSet& fonts, ImFontAtlas& atlas, float scale, int texture_limit = LARGEST_ATLAS);
// The font for a size (the nearest baked one).
ImFont* font_of(const FontSet& fonts, float size);

}  // namespace setup
