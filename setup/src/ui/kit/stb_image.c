/* The image decoder's code (stb_image, from libstb-dev): PNG and baseline
   JPEG from memory only. A C file of its own so that it can be built for
   size (setup/CMakeLists.txt): it decodes two small pictures once, when the
   window opens. ui/images.cpp is its one user. */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>
