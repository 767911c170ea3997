// High contrast: the window drawn with the system's colours only.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ui/kit/text_draw.h"
#include "ui/kit/theme.h"
#include "ui/screens_fixture.h"

namespace setup {
namespace {

using namespace testing_support;

// High contrast: the window drawn with the system's colours only.
class HighContrastTest : public ScreensTest {
 protected:
  void TearDown() override {
    theme::use_palette(theme::dark_palette(), ImGui::GetStyle());
    ScreensTest::TearDown();
  }

  // A system scheme whose colours are all different (0x00BBGGRR).
  static constexpr theme::SystemColors system{0x00000000, 0x0000FFFF, 0x00202020, 0x00FFFFFF,
                                              0x00FFFF00, 0x00101010, 0x0000FF00, 0x00FF80FF};
  static std::vector<ImU32> system_colours() {
    std::vector<ImU32> out;
    for (const std::uint32_t c : {system.window, system.window_text, system.button_face, system.button_text,
                                  system.highlight, system.highlight_text, system.gray_text, system.hot_light}) {
      out.push_back(IM_COL32(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 255));
    }
    return out;
  }

  static bool on_glyph(const ImDrawVert& v) { return setup::on_glyph(*ImGui::GetIO().Fonts, v.uv); }
  // A vertex of a blended edge: an anti-aliased fringe (the shape's colour
  // fading to alpha 0) or a line drawn from the atlas's baked, blended lines.
  static bool blends(const ImDrawVert& v) {
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if ((v.col & IM_COL32_A_MASK) == 0) return true;
    if (on_glyph(v)) return false;
    return v.uv.x != atlas.TexUvWhitePixel.x || v.uv.y != atlas.TexUvWhitePixel.y;
  }
  template <typename Each>
  static void each_vertex(Each each) {
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) each(v);
    }
  }

  // Every colour the last frame drew with (an edge's fade to alpha 0 paints
  // nothing), its blended edge vertices, and whether the banner picture was
  // among the textures.
  struct Drawn {
    std::vector<ImU32> colours;
    int blended_edges = 0;
    bool banner_picture = false;
  };
  Drawn drawn() {
    Drawn d;
    each_vertex([&](const ImDrawVert& v) {
      d.blended_edges += blends(v);
      if ((v.col & IM_COL32_A_MASK) == 0) return;
      if (std::find(d.colours.begin(), d.colours.end(), v.col) == d.colours.end()) d.colours.push_back(v.col);
    });
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
      for (const ImDrawCmd& cmd : data->CmdLists[l]->CmdBuffer) {
        d.banner_picture = d.banner_picture || cmd.TextureId == banner;
      }
    }
    return d;
  }

  // The shapes' vertices that round a corner: inside the panel, a button,
  // the field, a check box's box, the box or the progress bar, and off both
  // of a corner's edges by more than a square outline's width.
  int rounded_corner_vertices() {
    std::vector<ImRect> shapes = {ImRect(1, 1, 859, 519)};  // the panel's outline
    for (const UiElement& e : app.elements) {
      if (e.role == ElementRole::CheckBox) {
        const float top = std::round(e.min.y + (e.max.y - e.min.y - theme::CHECKBOX_SIZE) / 2);
        shapes.emplace_back(e.min.x, top, e.min.x + theme::CHECKBOX_SIZE, top + theme::CHECKBOX_SIZE);
      } else if (e.role == ElementRole::Button || e.role == ElementRole::Field || e.role == ElementRole::Alert ||
                 e.role == ElementRole::ProgressBar) {
        shapes.emplace_back(e.min, e.max);
      }
    }
    const auto off_edges = [](float p, float min, float max) {
      const float d = std::min(p - min, max - p);
      return d > 1.01f && d < 4.0f;
    };
    int n = 0;
    each_vertex([&](const ImDrawVert& v) {
      if (on_glyph(v)) return;
      for (const ImRect& r : shapes) {
        if (r.Contains(v.pos) && off_edges(v.pos.x, r.Min.x, r.Max.x) && off_edges(v.pos.y, r.Min.y, r.Max.y)) {
          ++n;
          return;
        }
      }
    });
    return n;
  }

  void expect_system_colours_only(const char* screen) {
    SCOPED_TRACE(screen);
    const Drawn d = drawn();
    EXPECT_FALSE(d.banner_picture);
    const std::vector<ImU32> allowed = system_colours();
    for (const ImU32 c : d.colours) {
      EXPECT_NE(std::find(allowed.begin(), allowed.end(), c), allowed.end()) << std::hex << "colour 0x" << c;
    }
    EXPECT_EQ(d.blended_edges, 0) << "edges blended into shades of their own";
    EXPECT_EQ(rounded_corner_vertices(), 0) << "rounded corners";
  }

  ImTextureID banner = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(77));
};

TEST_F(HighContrastTest, PaletteComesFromTheSystemColoursByRole) {
  const theme::Palette dark = theme::palette_for(false, system);
  EXPECT_FALSE(dark.high_contrast);
  EXPECT_EQ(dark.window_bg, theme::WindowBg);
  EXPECT_EQ(dark.primary_fill, theme::Accent);
  const theme::Palette hc = theme::palette_for(true, system);
  const std::vector<ImU32> c = system_colours();  // window, text, face, face text, highlight, its text, gray, hot
  EXPECT_TRUE(hc.high_contrast);
  EXPECT_EQ(hc.window_bg, c[0]);
  EXPECT_EQ(hc.text, c[1]);
  EXPECT_EQ(hc.muted_text, c[1]);
  EXPECT_EQ(hc.secondary_fill, c[2]);
  EXPECT_EQ(hc.secondary_text, c[3]);
  EXPECT_EQ(hc.button_outline, c[3]);
  EXPECT_EQ(hc.primary_fill, c[4]);
  EXPECT_EQ(hc.primary_text, c[5]);
  EXPECT_EQ(hc.focus, c[4]);
  EXPECT_EQ(hc.selection, c[4]);
  EXPECT_EQ(hc.selected_text, c[5]);
  EXPECT_EQ(dark.selected_text, 0u) << "the dark field's selected text is drawn as ImGui draws it";
  EXPECT_EQ(hc.disabled_text, c[6]);
  EXPECT_EQ(hc.button_outline_hovered, c[7]);
  EXPECT_EQ(hc.close_cross_hovered, c[7]);
  EXPECT_EQ(c[1], IM_COL32(255, 255, 0, 255)) << "0x00BBGGRR read the right way round";
}

TEST_F(HighContrastTest, EveryScreenDrawsInSystemColoursWithoutThePicture) {
  running = {4242};  // the running-application box, and Install disabled
  open(false);
  app.hero_texture = PictureTexture{banner, ImVec2(400, 749)};
  frame();
  ASSERT_TRUE(drawn().banner_picture) << "the dark window shows the picture";
  theme::use_palette(theme::palette_for(true, system), ImGui::GetStyle());
  frame();
  frame();
  expect_system_colours_only("form, the application running");
  ImGui::GetIO().MousePos = items["Cancel"].centre();  // hovered
  frame();
  frame();
  expect_system_colours_only("form, Cancel hovered");
  running.clear();
  click("Close the program");
  finish_background_job();
  frame();
  frame();
  key(true);
  frame();
  ASSERT_TRUE(std::holds_alternative<phase::Running>(app.phase));
  expect_system_colours_only("progress");
  finish_job(Status::success());
  frame();
  frame();
  expect_system_colours_only("finished");
}

// The keyboard's focus ring, on every control a Tab reaches, is drawn in
// the system's colours with solid edges too.
TEST_F(HighContrastTest, TheFocusRingIsMadeOfSystemColours) {
  ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;  // as in the window
  theme::use_palette(theme::palette_for(true, system), ImGui::GetStyle());
  open(false);
  frame();
  frame();
  const std::vector<ImU32> c = system_colours();
  for (int stop = 0; stop < 7; ++stop) {
    FrameInput tab;
    tab.tab_steps = 1;
    frame(tab);
    frame();
    ASSERT_FALSE(GImGui->NavDisableHighlight) << "the ring shows";
    bool ring = false;
    each_vertex([&](const ImDrawVert& v) { ring = ring || (v.col == c[4] && !on_glyph(v)); });
    EXPECT_TRUE(ring) << "no ring in the highlight colour at stop " << stop;
    expect_system_colours_only("the focus ring");
  }
}

// The dark window still blends its edges and rounds its corners (so the
// high-contrast checks above would see them).
TEST_F(HighContrastTest, TheDarkWindowKeepsItsSoftEdges) {
  open(false);
  frame();
  frame();
  EXPECT_GT(drawn().blended_edges, 0);
  EXPECT_GT(rounded_corner_vertices(), 0);
}

// Selected text in the folder field is highlight text on highlight, as in a
// native edit control; ImGui would draw it in window text.
TEST_F(HighContrastTest, TheFieldsSelectedTextIsHighlightTextOnHighlight) {
  theme::use_palette(theme::palette_for(true, system), ImGui::GetStyle());
  open(false);
  frame();
  frame();
  FrameInput input;
  input.commands.push_back(
      ElementCommand{ImGui::FindWindowByName("setup")->GetID("##install-folder"), ElementCommandKind::Focus, {}});
  frame(input);  // the focus moves to the field, which takes the keys with its text selected
  frame();
  frame();
  const ImGuiInputTextState* state = ImGui::GetInputTextState(GImGui->ActiveId);
  ASSERT_TRUE(state && state->HasSelection()) << "the field's text is not selected";
  const std::vector<ImU32> c = system_colours();
  const ItemRect field = items["install-folder"];
  int selected = 0, other = 0;
  each_vertex([&](const ImDrawVert& v) {
    if (!on_glyph(v) || v.pos.x < field.min.x || v.pos.x > field.max.x || v.pos.y < field.min.y ||
        v.pos.y > field.max.y) {
      return;
    }
    (v.col == c[5] ? selected : other) += 1;
  });
  EXPECT_GT(selected, 0);
  EXPECT_EQ(other, 0) << "glyphs on the selection in another colour than highlight text";
  expect_system_colours_only("the field's text selected");
}

}  // namespace
}  // namespace setup
