/* FreeType's own options, less what the window has no use for: the
 * features of the modules left out (ftmodule.h beside this file), embedded
 * bitmaps and colour glyphs (the atlas takes outlines only), variable-font
 * instances (the default one is drawn), the FREETYPE_PROPERTIES
 * environment variable, which would let the environment change how the
 * window's text is hinted, and the TrueType bytecode interpreter: the
 * window hints lightly, which FreeType does for TrueType faces with its
 * auto-hinter whatever instructions they carry (only the CFF driver hints
 * lightly itself). Without the interpreter FreeType no longer tells the
 * "tricky" TrueType faces of the 1990s, which draw only through their
 * instructions; the window's candidates are the later versions, ordinary
 * faces. */
#ifndef VELMORA_FTOPTION_H
#define VELMORA_FTOPTION_H

#include_next <freetype/config/ftoption.h>

#undef FT_CONFIG_OPTION_ENVIRONMENT_PROPERTIES
#undef FT_CONFIG_OPTION_SUBPIXEL_RENDERING
#undef FT_CONFIG_OPTION_USE_LZW
#undef FT_CONFIG_OPTION_USE_ZLIB
#undef FT_CONFIG_OPTION_ADOBE_GLYPH_LIST
#undef FT_CONFIG_OPTION_MAC_FONTS
#undef FT_CONFIG_OPTION_GUESSING_EMBEDDED_RFORK
#undef FT_CONFIG_OPTION_INCREMENTAL
#undef FT_CONFIG_OPTION_SVG
#undef TT_CONFIG_OPTION_EMBEDDED_BITMAPS
#undef TT_CONFIG_OPTION_COLOR_LAYERS
#undef TT_SUPPORT_COLRV1
#undef TT_CONFIG_OPTION_GX_VAR_SUPPORT
#undef TT_CONFIG_OPTION_BDF
#undef TT_CONFIG_CMAP_FORMAT_2
#undef TT_CONFIG_CMAP_FORMAT_8
#undef TT_CONFIG_CMAP_FORMAT_10
#undef TT_CONFIG_CMAP_FORMAT_14
#undef TT_CONFIG_OPTION_BYTECODE_INTERPRETER
#undef TT_CONFIG_OPTION_SUBPIXEL_HINTING
/* derived from the two above in FreeType's own file */
#undef TT_USE_BYTECODE_INTERPRETER
#undef TT_SUPPORT_SUBPIXEL_HINTING_INFINALITY
#undef TT_SUPPORT_SUBPIXEL_HINTING_MINIMAL
#undef T1_CONFIG_OPTION_NO_AFM
#define T1_CONFIG_OPTION_NO_AFM
#undef T1_CONFIG_OPTION_NO_MM_SUPPORT
#define T1_CONFIG_OPTION_NO_MM_SUPPORT

#endif
