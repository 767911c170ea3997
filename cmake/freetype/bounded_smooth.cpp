// FreeType's anti-aliasing rasteriser with a bound on the size of a glyph.
//
// The toolkit's font builder renders each glyph into a scratch buffer of
// 256 KB and packs it into a texture of fixed width, and checks neither
// size: a glyph whose outline reaches past them (a damaged or hostile
// font's points far out, or an ordinary glyph at a large size) would be
// written outside both. This renderer takes the place of FreeType's
// "smooth" one (ftmodule.h) and refuses such a glyph with an error; the
// builder then leaves it out, and the window draws it as a missing glyph.
// MAX_GLYPH_SIDE pixels each way holds a glyph four and a half ems wide
// at the largest text size at 300 %. A glyph past the open glyph-area
// budget (glyph_area_budget.h) it renders empty.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_RENDER_H

#include "glyph_area_budget.h"

extern "C" {
extern const FT_Renderer_Class ft_smooth_renderer_class;
extern const FT_Renderer_Class velmora_bounded_smooth_renderer_class;
}

namespace {

constexpr FT_Pos MAX_GLYPH_SIDE = 250;

thread_local setup::GlyphAreaBudget* open_budget = nullptr;

FT_Error render_bounded(FT_Renderer renderer, FT_GlyphSlot slot, FT_Render_Mode mode, const FT_Vector* origin) {
  if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // The bitmap covers the box rounded out to whole pixels (26.6 units),
    // and a pixel more each way where the rasteriser needs one.
    const FT_Pos width = ((box.xMax + 63) >> 6) - (box.xMin >> 6) + 2;
    const FT_Pos height = ((box.yMax + 63) >> 6) - (box.yMin >> 6) + 2;
    if (box.xMax < box.xMin || box.yMax < box.yMin || width > MAX_GLYPH_SIDE || height > MAX_GLYPH_SIDE) {
      return FT_Err_Raster_Overflow;
    }
    if (!setup::GlyphAreaBudget::take(static_cast<long long>(width + 1) * (height + 1))) {
      // Past the budget the glyph is rendered empty rather than refused: a
      // font left with no glyph at all would fail the builder, and the bake
      // is not used anyway.
      slot->outline.n_contours = 0;
      slot->outline.n_points = 0;
    }
  }
  return ft_smooth_renderer_class.render_glyph(renderer, slot, mode, origin);
}

FT_Renderer_Class bounded(FT_Renderer_Class c) {
  c.render_glyph = render_bounded;
  return c;
}

}  // namespace

namespace setup {

GlyphAreaBudget::GlyphAreaBudget(long long pixels) : pixels_left_(pixels), outer_(open_budget) { open_budget = this; }

GlyphAreaBudget::~GlyphAreaBudget() { open_budget = outer_; }

bool GlyphAreaBudget::take(long long pixels) {
  GlyphAreaBudget* budget = open_budget;
  if (!budget) return true;
  if (pixels > budget->pixels_left_) {
    budget->exceeded_ = true;
    return false;
  }
  budget->pixels_left_ -= pixels;
  return true;
}

}  // namespace setup

// FreeType's own class is constant data, ready before this copy is made.
const FT_Renderer_Class velmora_bounded_smooth_renderer_class = bounded(ft_smooth_renderer_class);
