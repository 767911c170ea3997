// The window thread's worst frame while ideographs are typed into the folder
// field, one per frame: the real install form drawn on a headless ImGui
// context, with the fonts rebuilt and converted to the RGBA texture between
// frames as the shell does before its upload (the upload itself is the
// driver's and not timed). typing_bench [ja|zh-hans|ko] [scale] [characters]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <imgui.h>

#include "base/utf.h"
#include "ui/kit/fonts.h"
#include "ui/screens/screens.h"
#include "ui/kit/theme.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

setup::ScreenServices quiet_services() {
  setup::ScreenServices s;
  s.find_running_app = [](std::string_view) { return setup::RunningList{}; };
  s.close_running_app = [](const setup::RunningList&, std::string_view) {};
  s.launch_app = [](std::string_view) {};
  s.start_worker = [](setup::WorkerJob) { return setup::Status::failure("not in a benchmark"); };
  s.start_job = [](std::shared_ptr<setup::WorkerState>, setup::RedrawHandle, setup::Work) {
    return setup::Status::failure("not in a benchmark");
  };
  s.pick_folder = [](std::string_view, std::optional<std::string>) { return std::optional<std::string>(); };
  s.path_exists = [](std::string_view) { return false; };
  s.redraw = [] {};
  return s;
}

// One frame as the shell draws it: the fonts first when they need it.
double timed_frame(setup::SetupApp& app, setup::FontSet& fonts, float scale, double now) {
  const auto start = Clock::now();
  if (setup::refresh_fonts(fonts, *ImGui::GetIO().Fonts, scale)) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
  }
  ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  setup::FrameInput input;
  input.now = now;
  setup::WindowRequests requests;
  setup::draw_frame(app, fonts, input, requests);
  ImGui::Render();
  return ms_since(start);
}

}  // namespace

int main(int argc, char** argv) {
  using setup::Lang;
  const char* name = argc > 1 ? argv[1] : "ja";
  const Lang lang = !std::strcmp(name, "zh-hans") ? Lang::ZhHans : !std::strcmp(name, "ko") ? Lang::Ko : Lang::Ja;
  const float scale = argc > 2 ? static_cast<float>(std::atof(argv[2])) : 1.0f;
  const int characters = argc > 3 ? std::atoi(argv[3]) : 20;

  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::GetIO().DisplaySize = ImVec2(860, 520);
  setup::theme::apply_style(ImGui::GetStyle());
  setup::FontSet fonts = setup::load_font_set(lang);
  setup::SetupApp app = setup::create_setup_app(false, lang, quiet_services());
  setup::note_text(fonts, app.install_dir_text);
  double now = 1;
  for (int i = 0; i < 3; ++i) timed_frame(app, fonts, scale, now += 0.02);  // the opening frames

  // Ideographs of no text of the window: 鯨, 鯱, 鰐, ... one new character a keystroke.
  std::vector<double> frames;
  for (int i = 0; i < characters; ++i) {
    setup::append_utf8(app.install_dir_text, static_cast<char32_t>(0x9BE8 + 3 * i));
    // The keystroke's frame notes the character, the next bakes it; a frame
    // more settles, as the shell draws after input.
    for (int f = 0; f < 3; ++f) frames.push_back(timed_frame(app, fonts, scale, now += 0.02));
  }
  std::vector<double> sorted = frames;
  std::sort(sorted.begin(), sorted.end());
  int glyphs = 0;
  for (const ImFont* font : ImGui::GetIO().Fonts->Fonts) glyphs += font->Glyphs.Size;
  std::printf("%s at scale %.2f, %d ideographs typed: worst frame %.1f ms, median %.2f ms; atlas %d x %d, %d glyphs\n",
              name, scale, characters, sorted.back(), sorted[sorted.size() / 2], ImGui::GetIO().Fonts->TexWidth,
              ImGui::GetIO().Fonts->TexHeight, glyphs);
  ImGui::DestroyContext();
  return 0;
}
