#include "ui/shell/texture_upload.h"

#include <imgui_impl_opengl3_loader.h>

#include <cstdint>
#include <vector>

#include "ui/shell/font_upload.h"

namespace setup {

namespace {

// GL_CLAMP_TO_EDGE is OpenGL 1.2; on 1.1 GL_CLAMP does the same for a
// picture drawn with coordinates inside it and edges repeated into its
// padding.
constexpr GLint CLAMP = 0x2900, CLAMP_TO_EDGE = 0x812F;
constexpr GLenum TEXTURE_WRAP_S = 0x2802, TEXTURE_WRAP_T = 0x2803, NO_ERROR_GL = 0;

// Uploads the atlas, the first time with the renderer's other objects (which
// the renderer would otherwise make, unchecked, in its first frame);
// whether the driver took it.
bool upload_atlas(const Renderer& renderer, bool first) {
  while (glGetError() != NO_ERROR_GL) {
  }
  bool made = false;
  if (first) {
    made = renderer.create_device_objects();
  } else {
    renderer.destroy_fonts_texture();
    made = renderer.create_fonts_texture();
  }
  return made && glGetError() == NO_ERROR_GL;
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
      [&](bool first_upload) { return upload_atlas(renderer, first_upload); }};
  return upload_fonts_within(texture_limit, MIN_TEXTURE_LIMIT, first, steps);
}

}  // namespace setup
