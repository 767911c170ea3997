// The textures the window draws with: pictures handed to the renderer, and
// the fonts' atlas, uploaded again whenever the fonts change and made
// smaller when the driver refuses it (font_upload.h). Need the current OpenGL
// context and its running renderer.
#pragma once

#include <imgui.h>

#include <optional>

#include "ui/kit/images.h"
#include "ui/shell/renderer.h"
#include "ui/shell/shell.h"

namespace setup {

// OpenGL promises textures of at least 64 x 64; below 256 the window's
// texts no longer fit an atlas at all.
inline constexpr int MIN_TEXTURE_LIMIT = 256;

// Uploads the picture as a texture: linear filtering both ways, clamped
// edges, no mipmaps. Where only power-of-two sides are allowed the picture
// is padded to them; `uv_max` is then the part of the texture it covers.
// Nothing when the driver refuses the texture.
std::optional<PictureTexture> upload_picture(const RgbaImage& picture, const ShellContext& gl);
// Deletes a texture upload_picture made; nothing for none.
void delete_texture(ImTextureID texture);

// Brings the application's fonts up to date for `scale` and uploads them
// when they changed (or, with `first`, have never been uploaded); an upload
// the driver refuses leads to a smaller atlas. The texture side the atlas
// now fits.
int upload_fonts(ShellApp& app, const Renderer& renderer, float scale, int texture_limit, bool first);

}  // namespace setup
