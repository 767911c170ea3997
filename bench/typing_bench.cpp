// The window thread's worst frame while ideographs are typed into the folder
// field, one per frame: the real install form drawn on a headless ImGui
// context by the screens' test driver, with the fonts brought up to date and
// converted to the RGBA texture between frames as the shell does before its
// upload (the upload itself is the graphics driver's and not timed).
// typing_bench [ja|zh-hans|ko] [scale] [characters]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <imgui.h>

#include "base/utf.h"
#include "support/screen_driver.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One frame as the shell draws it: the fonts first when they need it.
double timed_frame(testing_support::ScreenDriver& window, double now) {
  const auto start = Clock::now();
  setup::FrameInput input;
  input.now = now;
  window.frame(input);
  return ms_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  using setup::Lang;
  const char* name = argc > 1 ? argv[1] : "ja";
  const Lang lang = !std::strcmp(name, "zh-hans") ? Lang::ZhHans : !std::strcmp(name, "ko") ? Lang::Ko : Lang::Ja;
  const float scale = argc > 2 ? static_cast<float>(std::atof(argv[2])) : 1.0f;
  const int characters = argc > 3 ? std::atoi(argv[3]) : 20;

  testing_support::ScreenDriver window;
  window.scale = scale;
  window.open(false, lang);
  setup::SetupApp& app = window.app;
  setup::note_text(window.fonts, app.install_dir_text);
  double now = 1;
  for (int i = 0; i < 3; ++i) timed_frame(window, now += 0.02);  // the opening frames

  // Ideographs of no text of the window: 鯨, 鯱, 鰐, ... one new character a keystroke.
  std::vector<double> frames;
  for (int i = 0; i < characters; ++i) {
    setup::append_utf8(app.install_dir_text, static_cast<char32_t>(0x9BE8 + 3 * i));
    // The keystroke's frame notes the character, the next bakes it; a frame
    // more settles, as the shell draws after input.
    for (int f = 0; f < 3; ++f) frames.push_back(timed_frame(window, now += 0.02));
  }
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  int glyphs = 0;
  for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) glyphs += font->Glyphs.Size;
  std::printf("%s at scale %.2f, %d ideographs typed: worst frame %.1f ms, median %.2f ms; atlas %d x %d, %d glyphs\n",
              name, scale, characters, sorted.back(), sorted[sorted.size() / 2], ImGui::GetIO().Fonts->TexWidth,
              ImGui::GetIO().Fonts->TexHeight, glyphs);
  return 0;
}
