// Uploading the fonts' atlas to a renderer that may refuse it.
//
// An upload the driver refuses (out of memory, a size it will not take)
// has already destroyed the texture before it: until another upload is
// taken every glyph draws from nothing. So a refused upload is always
// followed by an atlas made again for half the texture side and another
// upload, down to the smallest side; never by nothing, even when the atlas
// already fits the smaller side.
//
// Glyphs added to an atlas that was not rebuilt go to the texture as
// sub-images, without the whole atlas (whose pixels are no longer kept once
// uploaded). A refused sub-image leaves the texture's contents unknown: the
// atlas is then made again and uploaded whole.
//
// Platform-free: the steps are the caller's.
#pragma once

#include <functional>

namespace setup {

struct FontUploadSteps {
  // Brings the atlas up to date for the texture side; with `texture_lost`
  // it makes it again whatever it holds. Whether the atlas was made anew
  // (to be uploaded whole); glyphs added to it otherwise wait for
  // upload_glyphs.
  std::function<bool(int texture_limit, bool texture_lost)> prepare;
  // Uploads the atlas (the first time with the renderer's other objects);
  // whether the driver took it.
  std::function<bool(bool first)> upload;
  // Copies the glyphs added since the last upload into the texture; whether
  // the driver took every one (true when there are none).
  std::function<bool()> upload_glyphs;
};

// Prepares and uploads the fonts within `texture_limit`, halving it after
// every refused upload while it is above `smallest`; the limit it ends with.
inline int upload_fonts_within(int texture_limit, int smallest, bool first, const FontUploadSteps& steps) {
  if (!steps.prepare(texture_limit, false) && !first) {
    if (steps.upload_glyphs()) return texture_limit;
    steps.prepare(texture_limit, true);
  }
  while (!steps.upload(first) && texture_limit > smallest) {
    first = false;
    texture_limit /= 2;
    steps.prepare(texture_limit, true);
  }
  return texture_limit;
}

}  // namespace setup
