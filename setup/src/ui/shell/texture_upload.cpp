#include "ui/shell/texture_upload.h"

#include <imgui_impl_opengl3_loader.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "sys/system_dlls.h"
#include "ui/shell/gl_context.h"
#include "ui/shell/font_upload.h"

namespace setup {

namespace {

// GL_CLAMP_TO_EDGE is OpenGL 1.2; on 1.1 GL_CLAMP does the same for a
// picture drawn with coordinates inside it and edges repeated into its
// padding.
constexpr GLint CLAMP = 0x2900, CLAMP_TO_EDGE = 0x812F;
constexpr GLenum TEXTURE_WRAP_S = 0x2802, TEXTURE_WRAP_T = 0x2803, NO_ERROR_GL = 0;
// Names the loader's header leaves out: one-channel formats, the texture
// swizzle (OpenGL 3.3 or its extension) and row alignment.
constexpr GLenum ALPHA = 0x1906, RED = 0x1903, R8 = 0x8229, UNPACK_ALIGNMENT = 0x0CF5;
constexpr GLenum SWIZZLE_R = 0x8E42, SWIZZLE_G = 0x8E43, SWIZZLE_B = 0x8E44, SWIZZLE_A = 0x8E45;
constexpr GLint ONE = 1;

// How the fonts' texture holds the atlas's coverage. Both renderers
// multiply the vertex colour by the texel; the atlas's texels are white with
// the coverage as their alpha. The fixed-function renderer modulates with
// an alpha-only texture exactly so (its colour is the vertex's); the
// OpenGL 3 renderer's shader reads a red-only texture that way through the
// texture's swizzle (red, where the texel reads as (1, 1, 1, red)), and,
// where the context cannot swizzle, four channels as the toolkit uploads
// them.
enum class AtlasLayout { Alpha, Red, Rgba };

AtlasLayout atlas_layout(const Renderer& renderer) {
  if (renderer.fixed_function) return AtlasLayout::Alpha;
  return current_gl_capabilities().texture_swizzle ? AtlasLayout::Red : AtlasLayout::Rgba;
}

// Coverage as the toolkit's four-channel texels.
std::vector<std::uint32_t> white_with_alpha(const std::uint8_t* alpha, std::size_t count) {
  std::vector<std::uint32_t> texels(count);
  for (std::size_t i = 0; i < count; ++i) texels[i] = IM_COL32(255, 255, 255, alpha[i]);
  return texels;
}

GLuint texture_of(const ImFontAtlas& atlas) {
  return static_cast<GLuint>(reinterpret_cast<std::intptr_t>(atlas.TexID));
}

// The fonts' texture the renderer owns (and deletes), made the first time
// with the renderer's other objects (which it would otherwise make, unchecked,
// in its first frame). The renderer makes it from whatever atlas the toolkit
// holds, converted to four channels: it is handed a one-texel atlas for
// that, and the window's atlas is put into the texture after.
GLuint renderer_fonts_texture(const Renderer& renderer, bool first) {
  ImGuiIO& io = ImGui::GetIO();
  ImFontAtlas* const fonts = io.Fonts;
  if (!first && texture_of(*fonts) != 0) return texture_of(*fonts);
  ImFontAtlas one_texel;
  one_texel.TexWidth = one_texel.TexHeight = 1;
  one_texel.TexPixelsRGBA32 = static_cast<unsigned int*>(IM_ALLOC(sizeof(unsigned int)));
  *one_texel.TexPixelsRGBA32 = 0;
  io.Fonts = &one_texel;
  bool made = false;
  if (first) {
    made = renderer.create_device_objects();
  } else {
    renderer.destroy_fonts_texture();
    made = renderer.create_fonts_texture();
  }
  io.Fonts = fonts;
  const GLuint texture = made ? texture_of(one_texel) : 0;
  fonts->SetTexID(one_texel.TexID);
  return texture;
}

// Puts the atlas into the fonts' texture in the renderer's layout, then
// frees the atlas's pixels (the texture holds them now; glyphs added later
// come as patches); whether the driver took it.
bool upload_atlas(const Renderer& renderer, bool first) {
  while (glGetError() != NO_ERROR_GL) {
  }
  const GLuint texture = renderer_fonts_texture(renderer, first);
  if (texture == 0 || glGetError() != NO_ERROR_GL) return false;
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  unsigned char* alpha = nullptr;
  int width = 0, height = 0;
  atlas.GetTexDataAsAlpha8(&alpha, &width, &height);
  GLint last_texture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &last_texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  switch (atlas_layout(renderer)) {
    case AtlasLayout::Alpha:
      glPixelStorei(UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, ALPHA, width, height, 0, ALPHA, GL_UNSIGNED_BYTE, alpha);
      break;
    case AtlasLayout::Red:
      glTexParameteri(GL_TEXTURE_2D, SWIZZLE_R, ONE);
      glTexParameteri(GL_TEXTURE_2D, SWIZZLE_G, ONE);
      glTexParameteri(GL_TEXTURE_2D, SWIZZLE_B, ONE);
      glTexParameteri(GL_TEXTURE_2D, SWIZZLE_A, static_cast<GLint>(RED));
      glPixelStorei(UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(R8), width, height, 0, RED, GL_UNSIGNED_BYTE, alpha);
      break;
    case AtlasLayout::Rgba: {
      const std::vector<std::uint32_t> texels = white_with_alpha(alpha, std::size_t(width) * height);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
      break;
    }
  }
  glPixelStorei(UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last_texture));
  atlas.ClearTexData();
  return glGetError() == NO_ERROR_GL;
}

// glTexSubImage2D is OpenGL 1.1, which the loader's header leaves out:
// taken from System32's opengl32.dll, as the fixed-function renderer's
// functions are.
using TexSubImage2D = void(WINAPI*)(GLenum, GLint, GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);

// Copies glyphs added later into the fonts' texture; whether the driver
// took every one.
bool upload_glyphs(const Renderer& renderer, const std::vector<AlphaPatch>& patches) {
  if (patches.empty()) return true;
  static const auto sub_image = system_function<TexSubImage2D>(L"opengl32.dll", "glTexSubImage2D");
  const GLuint texture = texture_of(*ImGui::GetIO().Fonts);
  if (!sub_image || texture == 0) return false;
  while (glGetError() != NO_ERROR_GL) {
  }
  const AtlasLayout layout = atlas_layout(renderer);
  GLint last_texture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &last_texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(UNPACK_ALIGNMENT, 1);
  for (const AlphaPatch& patch : patches) {
    if (layout == AtlasLayout::Rgba) {
      const std::vector<std::uint32_t> texels = white_with_alpha(patch.alpha.data(), patch.alpha.size());
      sub_image(GL_TEXTURE_2D, 0, patch.x, patch.y, patch.width, patch.height, GL_RGBA, GL_UNSIGNED_BYTE,
                texels.data());
    } else {
      sub_image(GL_TEXTURE_2D, 0, patch.x, patch.y, patch.width, patch.height,
                layout == AtlasLayout::Alpha ? ALPHA : RED, GL_UNSIGNED_BYTE, patch.alpha.data());
    }
  }
  glPixelStorei(UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last_texture));
  return glGetError() == NO_ERROR_GL;
}

}  // namespace

std::optional<PictureTexture> upload_picture(const RgbaImage& picture, const ShellContext& gl) {
  const RgbaImage image = gl.npot_textures ? picture : padded_to_power_of_two(picture);
  while (glGetError() != NO_ERROR_GL) {
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, TEXTURE_WRAP_S, gl.clamp_to_edge ? CLAMP_TO_EDGE : CLAMP);
  glTexParameteri(GL_TEXTURE_2D, TEXTURE_WRAP_T, gl.clamp_to_edge ? CLAMP_TO_EDGE : CLAMP);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.pixels.data());
  if (glGetError() != NO_ERROR_GL) {
    glDeleteTextures(1, &texture);
    return std::nullopt;
  }
  return PictureTexture{reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(texture)),
                     ImVec2(static_cast<float>(picture.width), static_cast<float>(picture.height)),
                     ImVec2(static_cast<float>(picture.width) / static_cast<float>(image.width),
                            static_cast<float>(picture.height) / static_cast<float>(image.height))};
}

void delete_texture(ImTextureID id) {
  const auto texture = static_cast<GLuint>(reinterpret_cast<std::intptr_t>(id));
  if (texture) glDeleteTextures(1, &texture);
}

int upload_fonts(ShellApp& app, const Renderer& renderer, float scale, int texture_limit, bool first) {
  const FontUploadSteps steps{
      [&](int limit, bool texture_lost) { return app.prepare_fonts(scale, limit, texture_lost); },
      [&](bool first_upload) { return upload_atlas(renderer, first_upload); },
      [&] { return upload_glyphs(renderer, app.take_glyph_patches()); }};
  return upload_fonts_within(texture_limit, MIN_TEXTURE_LIMIT, first, steps);
}

}  // namespace setup
