// A bound on the pixels FreeType's rasteriser renders (bounded_smooth.cpp).
//
// The toolkit's font builder packs every glyph it renders into rows of a
// fixed width, up to 32,768 rows, and writes a glyph that did not fit
// outside its texture. While a budget is open on a thread, the rasteriser
// renders empty (a pixel of the atlas) every glyph whose rectangle (its
// bitmap and a pixel of padding) would take the glyphs rendered past the
// budget, and the budget counts as exceeded: its caller does not use that
// atlas. A budget several times less than the rows hold keeps every glyph
// inside them (the skyline packer wastes little of the area).
#pragma once

namespace setup {

class GlyphAreaBudget {
 public:
  explicit GlyphAreaBudget(long long pixels);
  ~GlyphAreaBudget();
  GlyphAreaBudget(const GlyphAreaBudget&) = delete;
  GlyphAreaBudget& operator=(const GlyphAreaBudget&) = delete;
  // Whether a glyph was rendered empty for the budget.
  bool exceeded() const { return exceeded_; }
  // The rasteriser's: charges a glyph's rectangle to the innermost open
  // budget; false, and nothing charged, when it would pass the budget.
  static bool take(long long pixels);

 private:
  long long pixels_left_;
  bool exceeded_ = false;
  GlyphAreaBudget* outer_;
};

}  // namespace setup
