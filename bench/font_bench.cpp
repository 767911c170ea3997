// Times the window's font set-up, as create_app runs it before the first
// frame: finding and mapping the faces (load_font_set), then baking the atlas
// (build_fonts) and converting it to the RGBA texture the OpenGL backend
// uploads. font_bench [en|ja|ko|zh-hans|zh-hant] [scale] [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <imgui.h>

#include "ui/kit/fonts.h"

namespace {

// Runs the same three font steps in every round, each timed on its own with the steady clock. A
// round has its own ImGui context, so no atlas is carried into the next. The fastest time is kept
// per step, so the three figures printed may come from different rounds.
double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  using setup::Lang;
  const char* name = argc > 1 ? argv[1] : "en";
  // An unknown name falls back to English, though the result line still prints the name as given.
  const Lang lang = !std::strcmp(name, "ja")        ? Lang::Ja
                    : !std::strcmp(name, "ko")      ? Lang::Ko
                    : !std::strcmp(name, "zh-hans") ? Lang::ZhHans
                    : !std::strcmp(name, "zh-hant") ? Lang::ZhHant
                                                    : Lang::En;
  const float scale = argc > 2 ? static_cast<float>(std::atof(argv[2])) : 1.0f;
  const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
  // Start values above any real time, so the first round replaces them.
  double best_load = 1e9, best_build = 1e9, best_texture = 1e9;
  int width = 0, height = 0, glyphs = 0;
  for (int i = 0; i < rounds; ++i) {
    ImGui::CreateContext();
    auto start = std::chrono::steady_clock::now();
    setup::FontSet fonts = setup::load_font_set(lang);
    best_load = std::min(best_load, ms_since(start));
    start = std::chrono::steady_clock::now();
    setup::build_fonts(fonts, *ImGui::GetIO().Fonts, scale);
    best_build = std::min(best_build, ms_since(start));
    start = std::chrono::steady_clock::now();
    unsigned char* pixels = nullptr;
    // Must follow build_fonts: on an unbuilt atlas this call would do the baking too. The pixels
    // belong to the atlas and go with the context.
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    best_texture = std::min(best_texture, ms_since(start));
    // Reset so that the total is one round's; a character present in two fonts counts twice.
    glyphs = 0;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) glyphs += font->Glyphs.Size;
    if (i == 0) {
      std::printf("CJK face %s\n", fonts.cjk_path.empty() ? "(none)" : fonts.cjk_path.c_str());
    }
    ImGui::DestroyContext();
  }
  std::printf("%s at scale %.2f, best of %d: load %.1f ms, bake %.1f ms, RGBA %.1f ms; atlas %d x %d, %d glyphs\n", name,
              scale, rounds, best_load, best_build, best_texture, width, height, glyphs);
  return 0;
}
