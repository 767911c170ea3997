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

#include "sys/product.h"
#include "text/text.h"
#include "ui/kit/fonts.h"
#include "ui/screens/screens.h"
#include "ui/kit/theme.h"

namespace setup {
namespace {

struct Item {
  std::string label;
  ImVec2 min, max;
};

bool overlap(const Item& a, const Item& b) {
  constexpr float slack = 0.5f;  // rounding of centred texts
  return a.min.x < b.max.x - slack && b.min.x < a.max.x - slack && a.min.y < b.max.y - slack &&
         b.min.y < a.max.y - slack;
}

enum class Screen { InstallForm, UpdateWithRunningApp, Running, Finished, Failure, Uninstall, RefusedFolder };

const char* name_of(Screen s) {
  switch (s) {
    case Screen::InstallForm: return "install form";
    case Screen::UpdateWithRunningApp: return "update form with the application running";
    case Screen::Running: return "running";
    case Screen::Finished: return "finished";
    case Screen::Failure: return "failure";
    case Screen::Uninstall: return "uninstall";
    case Screen::RefusedFolder: return "install form with a refused folder";
  }
  return "?";
}

ScreenServices recording_services() {
  ScreenServices s;
  s.find_running_app = [](std::string_view) { return RunningList{4242}; };
  s.close_running_app = [](const RunningList&, std::string_view) {};
  s.launch_app = [](std::string_view) {};
  s.start_worker = [](WorkerJob) { return Status::failure("not here"); };
  s.start_job = [](std::shared_ptr<WorkerState>, RedrawHandle, Work) { return Status::failure("not here"); };
  s.pick_folder = [](std::string_view, std::optional<std::string>) { return std::optional<std::string>(); };
  s.path_exists = [](std::string_view) { return false; };
  s.redraw = [] {};
  return s;
}

// The app on the screen, with the longest texts each screen can show (for a
// refused folder, the given reason under the field).
SetupApp app_on(Screen screen, Lang lang, FolderIssue refused = FolderIssue::NeverInstallFolder) {
  ScreenServices services = recording_services();
  if (screen == Screen::RefusedFolder) {
    services.check_folder = [refused](std::string_view text) { return FolderCheck{refused, std::string(text)}; };
  }
  SetupApp app = create_setup_app(screen == Screen::Uninstall, lang, std::move(services));
  app.install_dir_text = "C:\\Users\\Aleksandra Konstantinopolskaya\\AppData\\Local\\Programs\\Velmora DPS Meter";
  app.running_pids.clear();
  app.phase = phase::Form{};
  switch (screen) {
    case Screen::InstallForm:
    case Screen::RefusedFolder:
      app.existing.reset();
      break;
    case Screen::UpdateWithRunningApp:
      app.existing = ExistingInstall{app.install_dir_text, "2.8.0"};
      app.running_pids = {4242};
      break;
    case Screen::Running:
      app.phase = phase::Running{std::make_shared<WorkerState>()};
      app.last_running_check = 1e9;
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
  app.last_running_check = 1e9;  // the watch never looks: the list above stays
  return app;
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
std::vector<Item> measure(SetupApp& app, FontSet& fonts, const Layout& layout) {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = layout.window;
  io.DisplayFramebufferScale = ImVec2(layout.scale, layout.scale);
  double now = 1;
  for (int frame = 0; frame < 4; ++frame) {
    if (fonts.needs_rebuild || fonts.scale != layout.scale) build_fonts(fonts, *io.Fonts, layout.scale);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    io.DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    FrameInput input;
    input.now = now += 0.02;
    input.window_size = layout.window;
    WindowRequests requests;
    draw_frame(app, fonts, input, requests);
    ImGui::Render();
  }
  // The frame's elements; the running-application box by its part, not its message.
  std::vector<Item> items;
  for (const UiElement& e : app.elements) {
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
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    theme::apply_style(ImGui::GetStyle());
    FontSet fonts = load_font_set(lang);
    struct Shown {
      Screen screen;
      FolderIssue refused;
    };
    std::vector<Shown> shown;
    for (const Screen screen : {Screen::InstallForm, Screen::UpdateWithRunningApp, Screen::Running, Screen::Finished,
                                Screen::Failure, Screen::Uninstall}) {
      shown.push_back({screen, FolderIssue::None});
    }
    for (const FolderIssue refused : {FolderIssue::NotFullPath, FolderIssue::BadCharacter, FolderIssue::TooLong,
                                      FolderIssue::NeverInstallFolder, FolderIssue::OthersFiles}) {
      shown.push_back({Screen::RefusedFolder, refused});
    }
    for (const auto& [screen, refused] : shown) {
      SetupApp app = app_on(screen, lang, refused);
      const std::vector<Item> drawn = measure(app, fonts, layout);
      const std::string where = std::string(name_of(screen)) + " " + std::to_string(static_cast<int>(refused)) +
                                ", language " + std::to_string(l) + ", scale " + std::to_string(layout.scale) + ", " +
                                std::to_string(int(layout.window.x)) + " x " + std::to_string(int(layout.window.y));
      if (screen == Screen::RefusedFolder) {
        const Item* reason = find(drawn, message_text(folder_issue_message(refused), lang));
        ASSERT_TRUE(reason) << where << ": no reason under the field";
        EXPECT_LE(reason->max.y, content_column(layout.window).max.y - 34 - 6) << where << ": it reaches the buttons";
      }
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
      const Item* maker = find(drawn, "by Orvik");
      ASSERT_TRUE(maker) << where;
      EXPECT_LT(maker->max.x, 1 + 298 - 70) << where << ": \"by Orvik\" reaches the banner's fade";
    }
    ImGui::DestroyContext();
  }
}

// At 150 % a whole point can fall between two pixels; every glyph is drawn
// from a whole pixel row (the glyphs are rasterised for whole pixels), in
// the texts, the folder field and the buttons of every screen.
TEST(TextPixels, GlyphsStartOnWholePixelRowsAt150Percent) {
  const Layout layout{1.5f, {860, 520}};
  for (const Lang lang : {Lang::En, Lang::Ru, Lang::Ja}) {
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    theme::apply_style(ImGui::GetStyle());
    FontSet fonts = load_font_set(lang);
    for (const Screen screen : {Screen::UpdateWithRunningApp, Screen::Finished, Screen::Uninstall}) {
      SetupApp app = app_on(screen, lang);
      measure(app, fonts, layout);
      const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
      const ImDrawData* data = ImGui::GetDrawData();
      int glyph_vertices = 0, off_row = 0;
      for (int l = 0; l < data->CmdListsCount; ++l) {
        for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
          bool custom = false;  // a shape's vertex: the white pixel or a baked line
          for (const ImFontAtlasCustomRect& r : atlas.CustomRects) {
            custom = custom || (v.uv.x >= r.X * atlas.TexUvScale.x && v.uv.x <= (r.X + r.Width) * atlas.TexUvScale.x &&
                                v.uv.y >= r.Y * atlas.TexUvScale.y && v.uv.y <= (r.Y + r.Height) * atlas.TexUvScale.y);
          }
          if (custom) continue;
          ++glyph_vertices;
          const float row = v.pos.y * layout.scale;
          if (std::fabs(row - std::round(row)) > 0.02f) ++off_row;
        }
      }
      EXPECT_GT(glyph_vertices, 400) << name_of(screen);
      EXPECT_EQ(off_row, 0) << name_of(screen) << ", language " << static_cast<int>(lang) << ": of "
                            << glyph_vertices << " glyph corners";
    }
    ImGui::DestroyContext();
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest,
                         testing::Values(Layout{1.0f, {860, 520}}, Layout{1.5f, {860, 520}}, Layout{1.0f, {800, 480}}));

}  // namespace
}  // namespace setup
