// The window's layout measured through the frame's elements: every screen
// in every language, at DPI scale 1 and 1.5, in the 860 x 520 window and on
// an 800 x 480 screen (where the window takes the screen's size). Texts and
// controls stay inside the content column, overlap nothing, and the
// running-application box ends above the button row. Where a text's lines
// break, read from its glyphs as drawn, a Korean word and a path's name stay
// whole unless they are wider than the line.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/utf.h"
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
  ElementRole role = ElementRole::Text;
  std::string text;  // the element's own, the running-application box's message
};

bool overlap(const Item& a, const Item& b) {
  constexpr float slack = 0.5f;  // rounding of centred texts
  return a.min.x < b.max.x - slack && b.min.x < a.max.x - slack && a.min.y < b.max.y - slack &&
         b.min.y < a.max.y - slack;
}

enum class Screen {
  InstallForm, UpdateWithRunningApp, Running, Finished, Failure, Uninstall, Uninstalling, RefusedFolder
};

const char* name_of(Screen s) {
  switch (s) {
    case Screen::InstallForm: return "install form";
    case Screen::UpdateWithRunningApp: return "update form with the application running";
    case Screen::Running: return "running";
    case Screen::Finished: return "finished";
    case Screen::Failure: return "failure";
    case Screen::Uninstall: return "uninstall";
    case Screen::Uninstalling: return "uninstalling";
    case Screen::RefusedFolder: return "install form with a refused folder";
  }
  return "?";
}

// A folder with no space before its last name, wider than a line of the
// 800 x 480 screen up to that name.
constexpr const char* INSTALL_DIR =
    "C:\\Users\\Aleksandra.Konstantinopolskaya\\AppData\\Local\\Programs\\Velmora.Companion.Tools\\"
    "Velmora DPS Meter";
constexpr const char* FAILED_FILE =
    "C:\\Users\\Aleksandra\\AppData\\Local\\Programs\\Velmora DPS Meter\\velmora-dps-meter.exe";

// The driven window on the screen, with the longest texts each screen can
// show (for a refused folder, the given reason under the field).
void show(ScreenDriver& window, Screen screen, Lang lang, FolderIssue refused = FolderIssue::NeverInstallFolder) {
  window.open(screen == Screen::Uninstall || screen == Screen::Uninstalling, lang);
  SetupApp& app = window.app;
  if (screen == Screen::RefusedFolder) {
    app.services.check_folder = [refused](std::string_view text) { return FolderCheck{refused, std::string(text)}; };
  }
  app.install_dir_text = INSTALL_DIR;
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
    case Screen::Uninstalling:
      app.phase = phase::Running{std::make_shared<WorkerState>()};
      break;
    case Screen::Finished:
      app.phase = phase::Finished{};
      app.launch_after_install = false;
      break;
    case Screen::Failure:
      app.phase = phase::Failure{format_message(Msg::Failed, lang,
                                                "The process cannot access the file because it is being used by "
                                                "another process. (" + std::string(FAILED_FILE) + ")")};
      break;
    case Screen::Uninstall:
      app.phase = phase::Form{};
      break;
  }
  app.last_running_check = 1e9;  // the watch never looks: the list above stays
}

struct Layout {
  float scale;
  ImVec2 window;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Layout's namespace. A
// failing case then reads "scale 1.5, 860 x 520" instead of a dump of bytes.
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
  // The frame's elements; the running-application box (the alert with its
  // button inside, unlike a screen's announced result) by its part, not its
  // message.
  const UiElements& elements = window.app.elements;
  const auto holds_a_button = [&elements](const UiElement& box) {
    return std::any_of(elements.begin(), elements.end(), [&box](const UiElement& e) {
      return e.role == ElementRole::Button && e.min.x >= box.min.x && e.max.x <= box.max.x && e.min.y >= box.min.y &&
             e.max.y <= box.max.y;
    });
  };
  std::vector<Item> items;
  for (const UiElement& e : elements) {
    const bool box = e.role == ElementRole::Alert && holds_a_button(e);
    items.push_back({box ? "running-app-box" : e.name, e.min, e.max, e.role, e.name});
  }
  return items;
}

// Returns the first item whose label matches exactly, or null. The pointer refers into the vector,
// so it must not outlive it.
const Item* find(const std::vector<Item>& items, std::string_view label) {
  for (const Item& item : items) {
    if (item.label == label) return &item;
  }
  return nullptr;
}

// A glyph of the last frame, as its quad was drawn.
struct Glyph {
  float left, right;
  ImVec2 centre;
};

std::vector<Glyph> drawn_glyphs() {
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  const ImDrawData* data = ImGui::GetDrawData();
  std::vector<Glyph> glyphs;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
    for (int i = 0; i + 4 <= v.Size;) {
      if (!on_glyph(atlas, v[i].uv)) {
        ++i;
        continue;
      }
      // A glyph's quad: top left, top right, bottom right, bottom left.
      const ImVec2 top_left = v[i].pos, bottom_right = v[i + 2].pos;
      const ImVec2 centre((top_left.x + bottom_right.x) / 2, (top_left.y + bottom_right.y) / 2);
      glyphs.push_back({top_left.x, bottom_right.x, centre});
      i += 4;
    }
  }
  return glyphs;
}

bool contains(ImVec2 min, ImVec2 max, ImVec2 p) {
  constexpr float slack = 0.5f;
  return p.x >= min.x - slack && p.x <= max.x + slack && p.y >= min.y - slack && p.y <= max.y + slack;
}

// A character of a text that has a glyph (all but spaces), the line it was
// drawn on and where.
struct DrawnChar {
  std::size_t begin, end;  // its bytes
  int line;
  float left, right;
};

// The characters of a text element as drawn: its glyphs, in the order drawn,
// are its characters in reading order; a line begins where the next glyph
// lies left of the one before. Nothing when the glyphs do not match the text.
std::optional<std::vector<DrawnChar>> drawn_chars(const Item& item, const std::vector<Item>& items,
                                                  const std::vector<Glyph>& glyphs) {
  std::vector<DrawnChar> chars;
  for (std::size_t pos = 0; pos < item.text.size();) {
    const std::size_t begin = pos;
    const char32_t c = decode_utf8(item.text, pos);
    if (c != ' ' && c != '\t' && c != '\n' && c != 0x3000) chars.push_back({begin, pos, 0, 0, 0});
  }
  // Not the glyphs of an element drawn inside this one (the box's button).
  const auto inside_another = [&](ImVec2 p) {
    for (const Item& other : items) {
      if (&other == &item || other.role == ElementRole::DragArea) continue;
      if (contains(item.min, item.max, other.min) && contains(item.min, item.max, other.max) &&
          contains(other.min, other.max, p)) {
        return true;
      }
    }
    return false;
  };
  std::size_t k = 0;
  for (const Glyph& g : glyphs) {
    if (!contains(item.min, item.max, g.centre) || inside_another(g.centre)) continue;
    if (k == chars.size()) return std::nullopt;
    const bool new_line = k > 0 && g.centre.x < (chars[k - 1].left + chars[k - 1].right) / 2;
    chars[k].line = k == 0 ? 0 : chars[k - 1].line + (new_line ? 1 : 0);
    chars[k].left = g.left;
    chars[k].right = g.right;
    ++k;
  }
  if (k != chars.size()) return std::nullopt;
  return chars;
}

bool is_hangul(char32_t c) {
  return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F);
}

// The width drawn of the characters in [begin, end): the sum over its lines.
float drawn_width(const std::vector<DrawnChar>& chars, std::size_t begin, std::size_t end) {
  float width = 0;
  const DrawnChar* first = nullptr;
  const DrawnChar* last = nullptr;
  for (const DrawnChar& c : chars) {
    if (c.begin < begin || c.end > end) continue;
    if (first && c.line != first->line) {
      width += last->right - first->left;
      first = nullptr;
    }
    if (!first) first = &c;
    last = &c;
  }
  return first ? width + last->right - first->left : width;
}

// The line breaks of a drawn text that fall inside a Korean word, or inside
// a name of one of the paths (anywhere but after a backslash), where that
// word or name alone fits in `line_width`; each as the text around it.
std::vector<std::string> forbidden_breaks(std::string_view text, const std::vector<DrawnChar>& chars,
                                          float line_width, const std::vector<std::string>& paths) {
  std::vector<std::string> found;
  // Up to 12 bytes either side, whole characters.
  const auto continues = [&](std::size_t at) { return at < text.size() && (text[at] & 0xC0) == 0x80; };
  const auto report = [&](std::size_t before_end, std::size_t after_begin) {
    std::size_t from = before_end > 12 ? before_end - 12 : 0, to = std::min(after_begin + 12, text.size());
    while (continues(from)) ++from;
    while (continues(to)) ++to;
    found.push_back(std::string(text.substr(from, before_end - from)) + " / " +
                    std::string(text.substr(after_begin, to - after_begin)));
  };
  for (std::size_t i = 0; i + 1 < chars.size(); ++i) {
    const DrawnChar &a = chars[i], &b = chars[i + 1];
    if (b.line == a.line) continue;
    const bool glued = a.end == b.begin;  // no space between
    bool in_path = false;
    for (const std::string& path : paths) {
      for (std::size_t at = text.find(path); at != std::string_view::npos; at = text.find(path, at + 1)) {
        if (b.begin <= at || b.begin >= at + path.size()) continue;
        in_path = true;
        if (glued && text[a.begin] == '\\') continue;
        const std::size_t name = text.rfind('\\', a.begin);
        const std::size_t name_begin = name == std::string_view::npos || name < at ? at : name + 1;
        const std::size_t name_end = std::min(text.find('\\', b.begin), at + path.size());
        if (drawn_width(chars, name_begin, name_end) <= line_width) report(a.end, b.begin);
      }
    }
    if (in_path || !glued) continue;
    std::size_t pos = a.begin, after = b.begin;
    const char32_t before_c = decode_utf8(text, pos), after_c = decode_utf8(text, after);
    if (!is_hangul(before_c) && !is_hangul(after_c)) continue;
    std::size_t first = i, last = i + 1;  // the word: glyphs with no space between
    while (first > 0 && chars[first - 1].end == chars[first].begin) --first;
    while (last + 1 < chars.size() && chars[last].end == chars[last + 1].begin) ++last;
    if (drawn_width(chars, chars[first].begin, chars[last].end) <= line_width) report(a.end, b.begin);
  }
  return found;
}

// Every wrapped text of the frame keeps its Korean words and the paths'
// names whole where they fit.
void expect_breaks_between_words(const std::vector<Item>& items, const Column& column, const std::string& where) {
  const std::vector<Glyph> glyphs = drawn_glyphs();
  for (const Item& item : items) {
    if (item.role != ElementRole::Text && item.role != ElementRole::Alert) continue;
    if (item.min.x < column.min.x - 0.5f) continue;  // the banner's texts: one line each
    const auto chars = drawn_chars(item, items, glyphs);
    ASSERT_TRUE(chars) << where << ": the glyphs drawn for \"" << item.text << "\" are not its characters";
    if (chars->empty()) continue;
    // A label wraps at the column's edge; the box's message before its button.
    float line_width = column.max.x - item.min.x;
    if (item.label == "running-app-box") {
      const Item* button = nullptr;
      for (const Item& other : items) {
        if (other.role == ElementRole::Button && contains(item.min, item.max, other.min)) button = &other;
      }
      ASSERT_TRUE(button) << where;
      line_width = button->min.x - 12 - chars->front().left;
    }
    for (const std::string& text : forbidden_breaks(item.text, *chars, line_width, {INSTALL_DIR, FAILED_FILE})) {
      ADD_FAILURE() << where << ": a line breaks inside a word or name: \"" << text << "\"";
    }
  }
}

TEST_P(LayoutTest, EveryScreenFitsItsColumnWithoutOverlaps) {
  const Layout layout = GetParam();
  for (std::size_t l = 0; l < LANG_COUNT; ++l) {
    const Lang lang = static_cast<Lang>(l);
    ScreenDriver window;
    struct Shown {
      Screen screen;
      FolderIssue refused;
    };
    std::vector<Shown> shown;
    for (const Screen screen : {Screen::InstallForm, Screen::UpdateWithRunningApp, Screen::Running, Screen::Finished,
                                Screen::Failure, Screen::Uninstall, Screen::Uninstalling}) {
      shown.push_back({screen, FolderIssue::None});
    }
    for (const FolderIssue refused : {FolderIssue::NotFullPath, FolderIssue::BadCharacter, FolderIssue::TooLong,
                                      FolderIssue::NeverInstallFolder, FolderIssue::OthersFiles}) {
      shown.push_back({Screen::RefusedFolder, refused});
    }
    for (const auto& [screen, refused] : shown) {
      show(window, screen, lang, refused);
      const std::vector<Item> drawn = measure(window, layout);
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
      expect_breaks_between_words(drawn, column, where);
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
