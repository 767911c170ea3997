// The window's layout measured through the frame's elements: every screen
// in every language, at DPI scale 1 and 1.5, in the 860 x 520 window and on
// an 800 x 480 screen (where the window takes the screen's size). Texts and
// controls stay inside the content column, overlap nothing, and the
// running-application box ends above the button row.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "support/screen_driver.h"
#include "text/text.h"
#include "ui/kit/text_draw.h"
#include "ui/screens/screens.h"

namespace setup {
namespace {

using testing_support::ScreenDriver;

struct Item {
  std::string label;
  ImVec2 min, max;
};

bool overlap(const Item& a, const Item& b) {
  constexpr float slack = 0.5f;  // rounding of centred texts
  return a.min.x < b.max.x - slack && b.min.x < a.max.x - slack && a.min.y < b.max.y - slack &&
         b.min.y < a.max.y - slack;
}

enum class Screen { InstallForm, UpdateWithRunningApp, Running, Finished, Failure, Uninstall };

const char* name_of(Screen s) {
  switch (s) {
    case Screen::InstallForm: return "install form";
    case Screen::UpdateWithRunningApp: return "update form with the application running";
    case Screen::Running: return "running";
    case Screen::Finished: return "finished";
    case Screen::Failure: return "failure";
    case Screen::Uninstall: return "uninstall";
  }
  return "?";
}

// The driven window on the screen, with the longest texts each screen can
// show; the running-application watch never looks, so the list set here
// stays.
void show(ScreenDriver& window, Screen screen, Lang lang) {
  window.open(screen == Screen::Uninstall, lang);
  SetupApp& app = window.app;
  app.install_dir_text = "C:\\Users\\Aleksandra Konstantinopolskaya\\AppData\\Local\\Programs\\Velmora DPS Meter";
  app.running_pids.clear();
  app.phase = phase::Form{};
  switch (screen) {
    case Screen::InstallForm:
      app.existing.reset();
      break;
    case Screen::UpdateWithRunningApp:
      app.existing = ExistingInstall{app.install_dir_text, "2.8.0"};
      app.running_pids = {4242};
      break;
    case Screen::Running:
      app.phase = phase::Running{std::make_shared<WorkerState>()};
      break;
    case Screen::Finished:
      app.phase = phase::Finished{};
      app.launch_after_install = false;
      break;
    case Screen::Failure:
      app.phase = phase::Failure{format_message(Msg::Failed, lang,
                                                "The process cannot access the file because it is being used by "
                                                "another process. (C:\\Users\\Aleksandra\\AppData\\Local\\Programs\\"
                                                "Velmora DPS Meter\\velmora-dps-meter.exe)")};
      break;
    case Screen::Uninstall:
      app.phase = phase::Form{};
      break;
  }
  app.last_running_check = 1e9;
}

struct Layout {
  float scale;
  ImVec2 window;
};

void PrintTo(const Layout& l, std::ostream* out) {
  *out << "scale " << l.scale << ", " << l.window.x << " x " << l.window.y;
}

class LayoutTest : public testing::TestWithParam<Layout> {};

// Draws frames until the fonts hold every character drawn, then returns the
// items of the last one.
std::vector<Item> measure(ScreenDriver& window, const Layout& layout) {
  window.window_size = layout.window;
  window.scale = layout.scale;
  for (int frame = 0; frame < 4; ++frame) window.frame();
  // The frame's elements; the running-application box by its part, not its message.
  std::vector<Item> items;
  for (const UiElement& e : window.app.elements) {
    items.push_back({e.role == ElementRole::Alert ? "running-app-box" : e.name, e.min, e.max});
  }
  return items;
}

const Item* find(const std::vector<Item>& items, std::string_view label) {
  for (const Item& item : items) {
    if (item.label == label) return &item;
  }
  return nullptr;
}

TEST_P(LayoutTest, EveryScreenFitsItsColumnWithoutOverlaps) {
  const Layout layout = GetParam();
  for (std::size_t l = 0; l < LANG_COUNT; ++l) {
    const Lang lang = static_cast<Lang>(l);
    ScreenDriver window;
    for (const Screen screen : {Screen::InstallForm, Screen::UpdateWithRunningApp, Screen::Running, Screen::Finished,
                                Screen::Failure, Screen::Uninstall}) {
      show(window, screen, lang);
      const std::vector<Item> drawn = measure(window, layout);
      const std::string where = std::string(name_of(screen)) + ", language " + std::to_string(l) + ", scale " +
                                std::to_string(layout.scale) + ", " + std::to_string(int(layout.window.x)) + " x " +
                                std::to_string(int(layout.window.y));
      const Column column = content_column(layout.window);
      const float button_row_top = column.max.y - 34;
      std::vector<Item> column_items, body;
      for (const Item& item : drawn) {
        if (item.label == "hero-drag" || item.min.x < column.min.x - 0.5f) continue;  // the banner's own
        column_items.push_back(item);
        EXPECT_LE(item.max.x, column.max.x + 0.5f) << where << ": " << item.label << " runs past the column";
        EXPECT_LE(item.max.y, column.max.y + 0.5f) << where << ": " << item.label << " runs below the column";
        if (item.max.y <= button_row_top + 0.5f || item.label == "running-app-box") body.push_back(item);
      }
      for (std::size_t i = 0; i < column_items.size(); ++i) {
        for (std::size_t j = i + 1; j < column_items.size(); ++j) {
          const Item &a = column_items[i], &b = column_items[j];
          const auto inside = [](const Item& box, const Item& x) {
            return box.label == "running-app-box" && x.min.x >= box.min.x && x.max.x <= box.max.x &&
                   x.min.y >= box.min.y && x.max.y <= box.max.y;
          };
          if (a.label == "title-strip" || b.label == "title-strip" || inside(a, b) || inside(b, a)) continue;
          EXPECT_FALSE(overlap(a, b)) << where << ": \"" << a.label << "\" overlaps \"" << b.label << "\"";
        }
      }
      if (screen == Screen::UpdateWithRunningApp) {
        const Item* box = find(drawn, "running-app-box");
        ASSERT_TRUE(box) << where;
        EXPECT_LE(box->max.y, button_row_top - 6) << where << ": the running-application box reaches the buttons";
        const Item* close = find(drawn, message_text(Msg::CloseProgram, lang));
        ASSERT_TRUE(close) << where;
        EXPECT_LE(close->max.x, box->max.x - 12 + 0.5f) << where << ": \"Close the program\" is cut off";
      }
      // The maker's name ends before the banner fades into the panel.
      const Item* maker = find(drawn, maker_line());
      ASSERT_TRUE(maker) << where;
      EXPECT_LT(maker->max.x, 1 + 298 - 70) << where << ": \"" << maker_line() << "\" reaches the banner's fade";
    }
  }
}

// At 150 % a whole point can fall between two pixels; every glyph is drawn
// from a whole pixel row (the glyphs are rasterised for whole pixels), in
// the texts, the folder field and the buttons of every screen.
TEST(TextPixels, GlyphsStartOnWholePixelRowsAt150Percent) {
  const Layout layout{1.5f, {860, 520}};
  for (const Lang lang : {Lang::En, Lang::Ru, Lang::Ja}) {
    ScreenDriver window;
    for (const Screen screen : {Screen::UpdateWithRunningApp, Screen::Finished, Screen::Uninstall}) {
      show(window, screen, lang);
      measure(window, layout);
      const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
      const ImDrawData* data = ImGui::GetDrawData();
      int glyph_vertices = 0, off_row = 0;
      for (int l = 0; l < data->CmdListsCount; ++l) {
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
          if (!on_glyph(atlas, v.uv)) continue;  // a shape's vertex: the white pixel or a baked line
          ++glyph_vertices;
          const float row = v.pos.y * layout.scale;
          if (std::fabs(row - std::round(row)) > 0.02f) ++off_row;
        }
      }
      EXPECT_GT(glyph_vertices, 400) << name_of(screen);
      EXPECT_EQ(off_row, 0) << name_of(screen) << ", language " << static_cast<int>(lang) << ": of "
                            << glyph_vertices << " glyph corners";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest,
                         testing::Values(Layout{1.0f, {860, 520}}, Layout{1.5f, {860, 520}}, Layout{1.0f, {800, 480}}));

}  // namespace
}  // namespace setup
