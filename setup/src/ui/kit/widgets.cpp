#define IMGUI_DEFINE_MATH_OPERATORS
#include "ui/kit/widgets.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/line_break.h"
#include "sys/product.h"
#include "ui/kit/theme.h"

namespace setup {

namespace {

constexpr float BANNER_WIDTH = 298;  // inside the 1-point border
constexpr float COLUMN_GAP = 24;
constexpr float BUTTON_HEIGHT = 34;
constexpr float BUTTON_RADIUS = 6;
constexpr float STRIP_HEIGHT = 24;
constexpr float CLOSE_SIZE = 22;
constexpr float FIELD_HEIGHT = 32;

// Whether the item being built is disabled (BeginDisabled around it).
bool item_disabled() { return (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0; }

void record(Ui& ui, UiElement element) {
  if (ui.elements) ui.elements->push_back(std::move(element));
}

std::size_t recorded(const Ui& ui) { return ui.elements ? ui.elements->size() : 0; }

// A row laid out right to left builds its right end first, but is read, as
// it is seen and tabbed through, left to right: what the row built since
// `built_first`, further left, moves before what it built from `row_first`.
void read_left_to_right(Ui& ui, std::size_t row_first, std::size_t built_first) {
  if (!ui.elements) return;
  UiElements& e = *ui.elements;
  std::rotate(e.begin() + static_cast<std::ptrdiff_t>(row_first), e.begin() + static_cast<std::ptrdiff_t>(built_first),
              e.end());
}

// A focusable element: its availability read from ImGui (its focus is
// marked once the frame's focus has settled, mark_focus).
void record_control(Ui& ui, ElementRole role, std::string_view name, ImGuiID id, ImVec2 min, ImVec2 max,
                    unsigned states = 0, std::string value = {}) {
  states |= element_state::Focusable;
  if (item_disabled()) states |= element_state::Unavailable;
  record(ui, UiElement{role, std::string(name), std::move(value), states, min, max, id, {}});
}

// A drag area, named by its toolkit id; never shown to assistive technology.
void record_drag_area(Ui& ui, const char* id) {
  record(ui, UiElement{ElementRole::DragArea, id, {}, 0, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                       ImGui::GetItemID(), {}});
}

// A text's own id, made from its words apart from the controls' ids (a
// heading and a button may read the same): a changed text is another one.
ImGuiID text_id(std::string_view text) {
  ImGui::PushID("text");
  const ImGuiID id = ImGui::GetID(text.data(), text.data() + text.size());
  ImGui::PopID();
  return id;
}

// The command of this kind for the element in this frame, if any.
const ElementCommand* command_for(const Ui& ui, ImGuiID id, ElementCommandKind kind) {
  if (!ui.commands) return nullptr;
  for (const ElementCommand& c : *ui.commands) {
    if (c.id == id && c.kind == kind) return &c;
  }
  return nullptr;
}

// A press command acts like a click on an enabled item.
bool pressed_by_command(const Ui& ui, ImGuiID id) {
  return command_for(ui, id, ElementCommandKind::Press) && !item_disabled();
}

struct FontScope {
  FontScope(Ui& ui, float size) { ImGui::PushFont(font_of(ui.fonts, size)); }
  ~FontScope() { ImGui::PopFont(); }
};

// Whether a vertex's texture coordinate lies on a glyph: outside every
// custom rectangle of the atlas (the white pixel and the baked lines that
// shapes are drawn with).
bool on_glyph(const ImFontAtlas& atlas, ImVec2 uv) {
  for (const ImFontAtlasCustomRect& r : atlas.CustomRects) {
    if (!r.IsPacked()) continue;
    const float u0 = r.X * atlas.TexUvScale.x, v0 = r.Y * atlas.TexUvScale.y;
    const float u1 = (r.X + r.Width) * atlas.TexUvScale.x, v1 = (r.Y + r.Height) * atlas.TexUvScale.y;
    if (uv.x >= u0 && uv.x <= u1 && uv.y >= v0 && uv.y <= v1) return false;
  }
  return true;
}

// ImGui puts a text's origin on a whole point (it truncates the position).
// At a DPI scale other than 1 a whole point can fall between two pixels,
// and the glyphs, rasterised for whole pixels, are then drawn blurred. This
// moves the glyphs drawn since `first_vertex` from where ImGui put the
// origin to the pixel nearest `origin`; the shapes drawn meanwhile stay.
void snap_text(ImDrawList* dl, int first_vertex, ImVec2 origin) {
  const ImVec2 fb = ImGui::GetIO().DisplayFramebufferScale;
  const float sx = fb.x > 0 ? fb.x : 1.0f, sy = fb.y > 0 ? fb.y : 1.0f;
  const ImVec2 shift(std::round(origin.x * sx) / sx - std::floor(origin.x),
                     std::round(origin.y * sy) / sy - std::floor(origin.y));
  if (shift.x == 0 && shift.y == 0) return;
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  for (int i = first_vertex; i < dl->VtxBuffer.Size; ++i) {
    ImDrawVert& v = dl->VtxBuffer[i];
    if (on_glyph(atlas, v.uv)) v.pos += shift;
  }
}

// ImGui draws a field's selected text in the field's text colour over the
// selection colour; where that pair is unreadable (window text on highlight,
// in high contrast) the glyphs drawn since `first_vertex` that lie on a
// selection rectangle (filled in `selection` between the same vertices) are
// given `color` instead.
void recolor_selected_text(ImDrawList* dl, int first_vertex, ImU32 selection, ImU32 color) {
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  const auto is_selection = [&](const ImDrawVert& v) {
    return !on_glyph(atlas, v.uv) && (v.col & ~IM_COL32_A_MASK) == (selection & ~IM_COL32_A_MASK);
  };
  // A filled rectangle is four vertices, and so is a glyph.
  constexpr int QUAD = 4;
  std::vector<ImRect> selected;
  for (int i = first_vertex; i + QUAD <= dl->VtxBuffer.Size;) {
    const ImDrawVert* v = &dl->VtxBuffer[i];
    if (on_glyph(atlas, v->uv)) {
      const ImVec2 centre = (v[0].pos + v[2].pos) * 0.5f;
      const bool on_selection =
          std::any_of(selected.begin(), selected.end(), [&](const ImRect& r) { return r.Contains(centre); });
      if (on_selection) {
        for (int k = 0; k < QUAD; ++k) dl->VtxBuffer[i + k].col = color;
      }
      i += QUAD;
    } else if (is_selection(*v)) {
      ImRect r(v->pos, v->pos);
      for (int k = 1; k < QUAD; ++k) r.Add(v[k].pos);
      selected.push_back(r);
      i += QUAD;
    } else {
      ++i;
    }
  }
}

// The lines of a text wrapped to `wrap` points in the font. ImGui's own
// wrapping breaks only at spaces (and after some punctuation), so CJK text
// would run on to the next space; break_lines also breaks between CJK
// characters.
std::vector<TextLine> wrapped_lines(const ImFont* font, std::string_view text, float wrap) {
  return break_lines(text, wrap, [font](char32_t c) { return font->GetCharAdvance(static_cast<ImWchar>(c)) * font->Scale; });
}

std::string_view line_text(std::string_view text, const TextLine& line) {
  return text.substr(line.begin, line.end - line.begin);
}

// The size of the text, wrapped when `wrap` is positive.
ImVec2 text_size(Ui& ui, std::string_view text, float size, float wrap = -1.0f) {
  note_text(ui.fonts, text, size);
  const FontScope font(ui, size);
  if (wrap <= 0) return ImGui::CalcTextSize(text.data(), text.data() + text.size());
  const std::vector<TextLine> lines = wrapped_lines(ImGui::GetFont(), text, wrap);
  float width = 0;
  for (const TextLine& line : lines) {
    const std::string_view part = line_text(text, line);
    width = std::max(width, ImGui::CalcTextSize(part.data(), part.data() + part.size()).x);
  }
  return ImVec2(width, static_cast<float>(lines.size()) * ImGui::GetFontSize());
}

// Draws the text with its top-left corner at `at`, wrapped when `wrap_width` is positive.
// Each line's origin on a whole pixel.
void draw_text(Ui& ui, ImVec2 at, std::string_view text, TextStyle style, float wrap_width = 0.0f) {
  note_text(ui.fonts, text, style.size);
  const ImFont* font = font_of(ui.fonts, style.size);
  const float line_height = font->FontSize * font->Scale;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const auto draw_line = [&](ImVec2 origin, std::string_view part) {
    const int first = dl->VtxBuffer.Size;
    dl->AddText(font, line_height, origin, style.color, part.data(), part.data() + part.size());
    snap_text(dl, first, origin);
  };
  if (wrap_width <= 0) {
    draw_line(at, text);
    return;
  }
  float y = at.y;
  for (const TextLine& line : wrapped_lines(font, text, wrap_width)) {
    draw_line(ImVec2(at.x, y), line_text(text, line));
    y += line_height;
  }
}

// A drag on the item that is active now starts a window move, once per press.
void move_on_drag(Ui& ui, ImGuiID id) {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID requested = id + 1;
  if (!ImGui::IsItemActive()) {
    storage->SetBool(requested, false);
    return;
  }
  if (ImGui::IsMouseDragging(ImGuiMouseButton_Left) && !storage->GetBool(requested)) {
    storage->SetBool(requested, true);
    ui.requests.start_move = true;
  }
}

// An area that moves the window when dragged. It never takes the keyboard
// focus: a click on it leaves the focus where it is, and neither Tab nor
// the arrow keys stop on it.
void drag_area(const char* id, ImVec2 size) {
  ImGui::PushItemFlag(ImGuiItemFlags_NoNav, true);
  ImGui::InvisibleButton(id, size, ImGuiButtonFlags_NoNavFocus);
  ImGui::PopItemFlag();
}

// Whether the item has the keyboard focus with its focus ring showing (moved
// there with the arrow keys; a click focuses without the ring).
bool keyboard_focused(ImGuiID id) {
  const ImGuiContext& g = *GImGui;
  return g.NavId == id && !g.NavDisableHighlight;
}

// Enter presses the button that has the keyboard focus.
bool pressed_by_enter(Ui& ui, ImGuiID id) {
  if (!ui.enter || !keyboard_focused(id)) return false;
  ui.enter_taken = true;
  return true;
}

// ImGui blinks the text caret on a clock of its own: shown for 0.8 s of
// every 1.2 s, the clock set back to -0.3 s whenever the caret moves. The
// field blinks it at the system's rate instead: ImGui's clock keeps counting
// the time since the caret moved, and for the one call that draws the field
// it holds a value that makes ImGui show or hide the caret as the system's
// rate says; after the call it is put back and moved on by the frame's time,
// unless ImGui has set it back.
constexpr float IMGUI_CARET_MOVED = -0.3f;
constexpr float IMGUI_CARET_SHOWN = -1.0e6f;  // ImGui shows the caret while its clock is below zero
constexpr float IMGUI_CARET_HIDDEN = 1201.0f;  // 1000 periods and 1.0 s: in the hidden part of its period

struct CaretBlink {
  ImGuiInputTextState* state = nullptr;
  float clock = 0;   // ImGui's, before the call
  float forced = 0;  // what it holds during the call
};

CaretBlink force_caret_blink(const Ui& ui, ImGuiID field) {
  CaretBlink blink;
  if (GImGui->ActiveId != field) return blink;  // the field is made active (and its caret shown) in the call
  blink.state = ImGui::GetInputTextState(field);
  if (!blink.state) return blink;
  const float dt = ImGui::GetIO().DeltaTime;
  blink.clock = blink.state->CursorAnim;
  const bool shown = ui.window_focused && caret_shown(blink.clock + dt - IMGUI_CARET_MOVED, ui.caret_blink_ms);
  blink.forced = shown ? IMGUI_CARET_SHOWN : IMGUI_CARET_HIDDEN - dt;
  blink.state->CursorAnim = blink.forced;
  return blink;
}

// Puts ImGui's clock back; returns the seconds since the caret moved.
double restore_caret_clock(const CaretBlink& blink) {
  ImGuiInputTextState* state = blink.state;
  if (!state) return 0;
  float ran_on = blink.forced;
  ran_on += ImGui::GetIO().DeltaTime;  // as ImGui adds it, to the bit
  if (state->CursorAnim == ran_on) state->CursorAnim = blink.clock + ImGui::GetIO().DeltaTime;
  return state->CursorAnim - IMGUI_CARET_MOVED;
}

// The colour with its alpha multiplied (a disabled widget is drawn fainter).
ImU32 faded(ImU32 color, float alpha) {
  const auto a = static_cast<unsigned>(static_cast<float>((color >> IM_COL32_A_SHIFT) & 0xFF) * alpha + 0.5f);
  return (color & ~IM_COL32_A_MASK) | (std::min(a, 255u) << IM_COL32_A_SHIFT);
}

struct ButtonLook {
  float text_size;
  ImU32 fill;
  ImU32 text_color;
  float min_width;
};

// Whether the control being built is disabled, by itself or with the form.
bool disabled_now(bool enabled) { return !enabled || (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled); }

ImVec2 button_size(Ui& ui, std::string_view text, const ButtonLook& look) {
  const ImVec2 t = text_size(ui, text, look.text_size);
  return ImVec2(std::max(look.min_width, t.x + 2 * theme::BUTTON_PADDING_X),
                std::max(BUTTON_HEIGHT, t.y + 2 * theme::BUTTON_PADDING_Y));
}

// A button at `at`, of its own size; returns whether it was clicked.
bool button_at(Ui& ui, ImVec2 at, std::string_view text, const ButtonLook& look, bool enabled,
               FocusRole role = FocusRole::Button) {
  const ImVec2 size = button_size(ui, text, look);
  const ImGuiID id = ImGui::GetID(text.data(), text.data() + text.size());
  const ImRect box(at, ImVec2(at.x + size.x, at.y + size.y));
  ImGui::ItemSize(size);
  if (!ImGui::ItemAdd(box, id)) return false;
  if (enabled) add_focus_stop(ui, id, box.Min, box.Max, role);
  if (!enabled) ImGui::BeginDisabled();
  record_control(ui, ElementRole::Button, text, id, box.Min, box.Max,
                 role == FocusRole::Primary ? element_state::Default : 0);
  bool hovered = false, held = false;
  const bool pressed = ImGui::ButtonBehavior(box, id, &hovered, &held) || (enabled && pressed_by_enter(ui, id)) ||
                       pressed_by_command(ui, id);
  // Hovered and pressed buttons grow by one point and show a brighter outline.
  const float grow = (hovered || held) && enabled ? 1.0f : 0.0f;
  const ImRect drawn(box.Min - ImVec2(grow, grow), box.Max + ImVec2(grow, grow));
  const float alpha = ImGui::GetStyle().Alpha;
  const theme::Palette& p = theme::palette();
  // A palette without translucency gives a disabled button colours of its own.
  const bool grayed = p.disabled_text != 0 && disabled_now(enabled);
  const ImU32 fill = grayed ? p.secondary_fill : look.fill;
  const ImU32 outline = grayed ? p.disabled_text : hovered && enabled ? p.button_outline_hovered : p.button_outline;
  const ImU32 label_color = grayed ? p.disabled_text : look.text_color;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(drawn.Min, drawn.Max, faded(fill, alpha), theme::corner(BUTTON_RADIUS));
  dl->AddRect(drawn.Min, drawn.Max, faded(outline, alpha), theme::corner(BUTTON_RADIUS), 0, 1.0f);
  ImGui::RenderNavHighlight(box, id);
  const ImVec2 t = text_size(ui, text, look.text_size);
  draw_text(ui, ImVec2(std::round(box.Min.x + (size.x - t.x) / 2), std::round(box.Min.y + (size.y - t.y) / 2)), text,
            {look.text_size, faded(label_color, alpha)});
  if (!enabled) ImGui::EndDisabled();
  return pressed && enabled;
}

ButtonLook primary_look() { return {15.0f, theme::palette().primary_fill, theme::palette().primary_text, 130}; }
ButtonLook secondary_look() { return {14.5f, theme::palette().secondary_fill, theme::palette().secondary_text, 100}; }

}  // namespace

void add_focus_stop(Ui& ui, ImGuiID id, ImVec2 min, ImVec2 max, FocusRole role) {
  if (!ui.focus_stops || id == 0 || item_disabled()) return;
  ui.focus_stops->push_back(FocusStop{id, min, max, role});
}

Column content_column(ImVec2 window) {
  return Column{ImVec2(1 + BANNER_WIDTH + COLUMN_GAP, 14), ImVec2(window.x - 22, window.y - 20)};
}

void space(float points) { ImGui::SetCursorPosY(ImGui::GetCursorPosY() + points); }

namespace {

void text_element(Ui& ui, std::string_view text, TextStyle style, ElementRole role) {
  const float wrap = ui.column.max.x - ImGui::GetCursorScreenPos().x;
  const ImVec2 size = text_size(ui, text, style.size, wrap);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  draw_text(ui, at, text, style, wrap);
  ImGui::ItemSize(size);
  record(ui, UiElement{role, std::string(text), {}, element_state::ReadOnly, at, at + size, text_id(text), {}});
}

}  // namespace

void label(Ui& ui, std::string_view text, TextStyle style) { text_element(ui, text, style, ElementRole::Text); }

void announcement(Ui& ui, std::string_view text, TextStyle style) {
  text_element(ui, text, style, ElementRole::Alert);
}

bool primary_button(Ui& ui, std::string_view text, bool enabled) {
  return button_at(ui, ImGui::GetCursorScreenPos(), text, primary_look(), enabled);
}

bool secondary_button(Ui& ui, std::string_view text) {
  return button_at(ui, ImGui::GetCursorScreenPos(), text, secondary_look(), true);
}

bool checkbox(Ui& ui, std::string_view text, bool* value) {
  const TextStyle style = text_style::plain();
  const ImVec2 t = text_size(ui, text, style.size);
  const float height = std::max({theme::INTERACT_HEIGHT, theme::CHECKBOX_SIZE, t.y});
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImRect whole(at, ImVec2(at.x + theme::CHECKBOX_SIZE + theme::ITEM_SPACING_X + t.x, at.y + height));
  const ImGuiID id = ImGui::GetID(text.data(), text.data() + text.size());
  ImGui::ItemSize(whole.GetSize());
  if (!ImGui::ItemAdd(whole, id)) return false;
  add_focus_stop(ui, id, whole.Min, whole.Max, FocusRole::CheckBox);
  bool hovered = false, held = false;
  const bool pressed = ImGui::ButtonBehavior(whole, id, &hovered, &held) || pressed_by_command(ui, id);
  if (pressed) *value = !*value;
  record_control(ui, ElementRole::CheckBox, text, id, whole.Min, whole.Max, *value ? element_state::Checked : 0);
  const ImVec2 box_min(at.x, std::round(at.y + (height - theme::CHECKBOX_SIZE) / 2));
  const ImVec2 box_max(box_min.x + theme::CHECKBOX_SIZE, box_min.y + theme::CHECKBOX_SIZE);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(box_min, box_max, ImGui::GetColorU32(hovered ? ImGuiCol_FrameBgHovered : ImGuiCol_FrameBg),
                    theme::corner(2));
  const theme::Palette& p = theme::palette();
  const bool grayed = p.disabled_text != 0 && disabled_now(true);
  dl->AddRect(box_min, box_max, grayed ? p.disabled_text : hovered ? p.check_outline_hovered : p.check_outline,
              theme::corner(2), 0, 1.0f);
  if (*value) {
    const float pad = (theme::CHECKBOX_SIZE - theme::CHECKBOX_MARK) / 2;
    ImGui::RenderCheckMark(dl, ImVec2(box_min.x + pad, box_min.y + pad),
                           grayed ? p.disabled_text : hovered ? p.check_mark_hovered : p.check_mark, theme::CHECKBOX_MARK);
  }
  ImGui::RenderNavHighlight(whole, id);
  draw_text(ui, ImVec2(box_max.x + theme::ITEM_SPACING_X, std::round(at.y + (height - t.y) / 2)), text, style);
  return pressed;
}

void separator_line(Ui& ui) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::GetWindowDrawList()->AddRectFilled(at, ImVec2(ui.column.max.x, at.y + 1), theme::palette().separator);
  ImGui::ItemSize(ImVec2(ui.column.width(), 1));
}

void progress_bar(Ui& ui, std::string_view name, float fraction, std::string_view step) {
  constexpr float height = 10, radius = 5;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = ui.column.max.x - at.x;
  const float filled = std::max(2 * radius, width * std::clamp(fraction, 0.0f, 1.0f));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const theme::Palette& p = theme::palette();
  dl->AddRectFilled(at, ImVec2(at.x + width, at.y + height), p.progress_track, theme::corner(radius));
  // Without shades of its own the track needs an outline to show where it ends.
  if (p.high_contrast) dl->AddRect(at, ImVec2(at.x + width, at.y + height), p.text, theme::corner(radius), 0, 1.0f);
  dl->AddRectFilled(at, ImVec2(at.x + filled, at.y + height), p.progress_fill, theme::corner(radius));
  const ImRect box(at, ImVec2(at.x + width, at.y + height));
  const ImGuiID id = ImGui::GetID("progress");
  ImGui::ItemSize(box.GetSize());
  // A focus stop: on a screen without buttons the bar, named by the
  // screen's heading, is what the focus tells a screen reader of it.
  if (ImGui::ItemAdd(box, id)) add_focus_stop(ui, id, box.Min, box.Max, FocusRole::Progress);
  ImGui::RenderNavHighlight(box, id);
  const int percent = static_cast<int>(std::lround(std::clamp(fraction, 0.0f, 1.0f) * 100));
  std::string value = std::to_string(percent) + " %";
  if (!step.empty()) value.append(", ").append(step);
  record(ui, UiElement{ElementRole::ProgressBar, std::string(name), std::move(value),
                       element_state::Focusable | element_state::ReadOnly, box.Min, box.Max, id, {}});
}

void status_icon(bool success) {
  constexpr float size = 46, stroke = 3.2f;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 c(at.x + size / 2, at.y + size / 2);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const theme::Palette& p = theme::palette();
  dl->AddCircleFilled(c, size / 2, success ? p.icon_success : p.icon_failure, 48);
  if (success) {
    const ImVec2 points[] = {c + ImVec2(-9, 0.5f), c + ImVec2(-2.5f, 7), c + ImVec2(10, -6.5f)};
    dl->AddPolyline(points, 3, p.icon_mark, 0, stroke);
  } else {
    dl->AddLine(c + ImVec2(0, -10), c + ImVec2(0, 4), p.icon_mark, stroke);
    dl->AddCircleFilled(c + ImVec2(0, 10), 2, p.icon_mark, 12);
  }
  ImGui::ItemSize(ImVec2(size, size));
}

FolderRowResult folder_row(Ui& ui, std::string_view field_name, std::string_view browse_text, std::string& folder,
                           bool valid) {
  FolderRowResult result;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 button = button_size(ui, browse_text, secondary_look());
  const float row_height = std::max(FIELD_HEIGHT, button.y);
  const float row_width = ui.column.max.x - at.x;

  // Right to left: the button at the right end, the field in what is left.
  const std::size_t row_first = recorded(ui);
  ImGui::SetCursorScreenPos(ImVec2(at.x + row_width - button.x, at.y + (row_height - button.y) / 2));
  result.browse_clicked = button_at(ui, ImGui::GetCursorScreenPos(), browse_text, secondary_look(), true);

  const float field_width = row_width - button.x - theme::ITEM_SPACING_X - 2;
  const std::size_t field_first = recorded(ui);
  ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + (row_height - FIELD_HEIGHT) / 2));
  note_text(ui.fonts, folder, FIELD_TEXT_SIZE);
  ImGui::PushFont(font_of(ui.fonts, FIELD_TEXT_SIZE));
  const float text_height = ImGui::GetFontSize();
  const ImVec2 padding(9, std::max(6.0f, (FIELD_HEIGHT - text_height) / 2));
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, padding);
  const theme::Palette& p = theme::palette();
  ImGui::PushStyleColor(ImGuiCol_FrameBg, p.field_bg);
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, p.field_bg);
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, p.field_bg);
  ImGui::PushStyleColor(ImGuiCol_Text, valid ? p.field_text : p.field_invalid_text);
  ImGui::SetNextItemWidth(field_width);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const int first_vertex = dl->VtxBuffer.Size;
  // Where the field's text starts unscrolled; a scrolled text sits at no
  // whole position anyway, and only its rows matter then.
  const ImVec2 text_origin = ImGui::GetCursorScreenPos() + padding;
  const ImGuiID field = ImGui::GetID("##install-folder");
  // A value set from outside replaces the text as typing would; the field
  // lets go of the keys first, or its own copy of the text would win.
  if (const ElementCommand* set = command_for(ui, field, ElementCommandKind::SetValue); set && !item_disabled()) {
    if (GImGui->ActiveId == field) ImGui::ClearActiveID();
    folder = set->value;
    result.edited = true;
  }
  const CaretBlink blink = force_caret_blink(ui, field);
  result.edited = ImGui::InputText("##install-folder", &folder) || result.edited;
  const double since_caret_moved = restore_caret_clock(blink);
  if (p.selected_text != 0) recolor_selected_text(dl, first_vertex, p.selection, p.selected_text);
  snap_text(dl, first_vertex, text_origin);
  record_control(ui, ElementRole::Field, field_name, field, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), 0,
                 folder);
  read_left_to_right(ui, row_first, field_first);
  add_focus_stop(ui, field, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), FocusRole::Field);
  const bool editing = ImGui::IsItemActive(), hovered = ImGui::IsItemHovered();
  // The focus outline while the field takes the keys, else the hover outline
  // over the idle one; both inside the field's edge.
  if (editing || hovered) {
    ImGui::GetWindowDrawList()->AddRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax(),
                                        editing ? p.focus : p.field_outline_hovered,
                                        ImGui::GetStyle().FrameRounding, 0, 1.0f);
  }
  // The window draws when the caret shows or hides, and only while the
  // field takes the keys in a window that has the focus. The system caret
  // and the input method follow the caret ImGui drew (where it tells the
  // input method, a point left of the caret's line, at the line's top).
  if (editing && ui.window_focused) {
    if (blink.state) {
      if (const auto change = caret_changes_in(since_caret_moved, ui.caret_blink_ms)) {
        ui.requests.redraw_in(*change + 0.01);
      }
    } else {
      ui.requests.redraw_in(0.01);  // just made active: the next frame takes the blink over
    }
    ui.requests.text_caret = TextCaret{ImVec2(GImGui->PlatformImePos.x + 1, GImGui->PlatformImePos.y), text_height};
  }
  ImGui::PopStyleColor(4);
  ImGui::PopStyleVar();
  ImGui::PopFont();

  ImGui::SetCursorScreenPos(at);
  ImGui::ItemSize(ImVec2(row_width, row_height));
  return result;
}

bool running_app_box(Ui& ui, std::string_view message, std::string_view button_text) {
  constexpr float margin_x = 12, margin_y = 8, radius = 8;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float box_width = ui.column.max.x - at.x;
  const float row_width = box_width - 2 * margin_x;
  const float b = text_size(ui, button_text, 14.5f).x + 24;
  const float message_width = row_width - std::max(b, 100.0f) - 12;
  const TextStyle style = text_style::warning();
  const ImVec2 message_size = text_size(ui, message, style.size, message_width);
  const ImVec2 button = button_size(ui, button_text, secondary_look());
  const float row_height = std::max({theme::INTERACT_HEIGHT, message_size.y, button.y});
  const ImVec2 box_max(at.x + box_width, at.y + row_height + 2 * margin_y);

  record(ui, UiElement{ElementRole::Alert, std::string(message), {}, element_state::ReadOnly, at, box_max,
                       ImGui::GetID("running-app-box"), {}});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(at, box_max, theme::palette().box_fill, theme::corner(radius));
  dl->AddRect(at, box_max, theme::palette().box_outline, theme::corner(radius), 0, 1.0f);
  const float row_top = at.y + margin_y;
  draw_text(ui, ImVec2(at.x + margin_x, std::round(row_top + (row_height - message_size.y) / 2)), message, style,
            message_width);
  const float button_x = at.x + margin_x + message_width + 4 + theme::ITEM_SPACING_X;
  const bool clicked = button_at(ui, ImVec2(button_x, std::round(row_top + (row_height - button.y) / 2)), button_text,
                                 secondary_look(), true);
  ImGui::SetCursorScreenPos(at);
  ImGui::ItemSize(ImVec2(box_width, box_max.y - at.y));
  return clicked;
}

bool title_strip(Ui& ui, std::string_view title, bool show_close, std::string_view close_tooltip) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float width = ui.column.width();
  const float drag_width = show_close ? width - CLOSE_SIZE - theme::ITEM_SPACING_X : width;
  drag_area("title-strip", ImVec2(drag_width, STRIP_HEIGHT));
  record_drag_area(ui, "title-strip");
  move_on_drag(ui, ImGui::GetItemID());
  const TextStyle style = text_style::strip_title();
  const ImVec2 t = text_size(ui, title, style.size);
  draw_text(ui, ImVec2(at.x, std::round(at.y + (STRIP_HEIGHT - t.y) / 2)), title, style);
  bool clicked = false;
  if (show_close) {
    ImGui::SetCursorScreenPos(ImVec2(at.x + width - CLOSE_SIZE, at.y + (STRIP_HEIGHT - CLOSE_SIZE) / 2));
    clicked = close_button(ui, close_tooltip);
  }
  ImGui::SetCursorScreenPos(at);
  ImGui::ItemSize(ImVec2(width, STRIP_HEIGHT));
  return clicked;
}

ButtonRow::ButtonRow(Ui& ui) : ui_(ui), right_(ui.column.max.x), first_(recorded(ui)) {}

bool ButtonRow::primary(std::string_view text, bool enabled) {
  const ImVec2 size = button_size(ui_, text, primary_look());
  right_ -= size.x;
  const std::size_t built_first = recorded(ui_);
  const bool clicked =
      button_at(ui_, ImVec2(right_, ui_.column.max.y - BUTTON_HEIGHT + (BUTTON_HEIGHT - size.y) / 2), text,
                primary_look(), enabled, FocusRole::Primary);
  read_left_to_right(ui_, first_, built_first);
  right_ -= theme::ITEM_SPACING_X;
  return clicked;
}

bool ButtonRow::secondary(std::string_view text) {
  const ImVec2 size = button_size(ui_, text, secondary_look());
  right_ -= size.x;
  const std::size_t built_first = recorded(ui_);
  const bool clicked = button_at(
      ui_, ImVec2(right_, ui_.column.max.y - BUTTON_HEIGHT + (BUTTON_HEIGHT - size.y) / 2), text, secondary_look(), true,
      FocusRole::RowButton);
  read_left_to_right(ui_, first_, built_first);
  right_ -= theme::ITEM_SPACING_X;
  return clicked;
}

void paint_background_and_banner(Ui& ui, const HeroTexture& hero, ImVec2 window) {
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const theme::Palette& p = theme::palette();
  // Window panel: R shrunk by 0.5, rounded 10 (square in high contrast), a 1-point outline inside.
  dl->AddRectFilled(ImVec2(0.5f, 0.5f), ImVec2(window.x - 0.5f, window.y - 0.5f), p.window_bg, theme::corner(10));
  dl->AddRect(ImVec2(1.0f, 1.0f), ImVec2(window.x - 1.0f, window.y - 1.0f), p.panel_outline, theme::corner(10), 0,
              1.0f);

  const ImVec2 b_min(1, 1), b_max(1 + BANNER_WIDTH, window.y - 1);
  const float bw = b_max.x - b_min.x, bh = b_max.y - b_min.y;
  // In high contrast the banner is the panel with its texts: no picture, no fades.
  if (!p.high_contrast && hero.id && hero.size.x > 0 && hero.size.y > 0) {
    // Scaled to cover the banner, centred horizontally, anchored at its top.
    const float s = std::max(bw / hero.size.x, bh / hero.size.y);
    const float fx = bw / (s * hero.size.x), fy = bh / (s * hero.size.y);
    const ImVec2 uv(hero.uv_max);
    dl->AddImageRounded(hero.id, b_min, b_max, ImVec2((1 - fx) / 2 * uv.x, 0),
                        ImVec2((1 + fx) / 2 * uv.x, std::min(fy, 1.0f) * uv.y), IM_COL32_WHITE, 10,
                        ImDrawFlags_RoundCornersLeft);
  }
  // Right-edge fade into the panel colour, then the shade under the texts.
  if (!p.high_contrast) {
    dl->AddRectFilledMultiColor(ImVec2(b_max.x - 70, b_min.y), b_max, p.window_bg & 0x00FFFFFF, p.window_bg,
                                p.window_bg, p.window_bg & 0x00FFFFFF);
    dl->AddRectFilledMultiColor(ImVec2(b_min.x, b_max.y - 140), ImVec2(b_max.x, b_max.y - 10), theme::black(0),
                                theme::black(0), theme::black(210), theme::black(210));
    dl->AddRectFilled(ImVec2(b_min.x, b_max.y - 10), b_max, theme::black(210), 10, ImDrawFlags_RoundCornersBottomLeft);
  }

  // Texts, each anchored at its bottom-left corner.
  const auto bottom_left = [&](std::string_view text, float size, ImU32 color, float x, float baseline_y) {
    const ImVec2 t = text_size(ui, text, size);
    draw_text(ui, ImVec2(x, baseline_y - t.y), text, {size, color});
    record(ui, UiElement{ElementRole::Text, std::string(text), {}, element_state::ReadOnly,
                         ImVec2(x, baseline_y - t.y), ImVec2(x + t.x, baseline_y), text_id(text), {}});
    return t.x;
  };
  const float name_width = bottom_left(PRODUCT_NAME, 24, p.banner_name, b_min.x + 18, b_max.y - 38);
  bottom_left("by Orvik", 14, p.banner_maker, b_min.x + 18 + name_width + 6, b_max.y - 41);
  std::string version = "v";
  version += PAYLOAD_VERSION;
  bottom_left(version, 12.5f, p.banner_version, b_min.x + 18, b_max.y - 16);

  ImGui::SetCursorScreenPos(b_min);
  drag_area("hero-drag", ImVec2(bw, bh));
  record_drag_area(ui, "hero-drag");
  move_on_drag(ui, ImGui::GetItemID());
}

bool close_button(Ui& ui, std::string_view tooltip) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  bool clicked = ImGui::InvisibleButton("close", ImVec2(CLOSE_SIZE, CLOSE_SIZE));
  const ImGuiID id = ImGui::GetItemID();
  clicked = clicked || pressed_by_enter(ui, id) || pressed_by_command(ui, id);
  record_control(ui, ElementRole::Button, tooltip, id, at, at + ImVec2(CLOSE_SIZE, CLOSE_SIZE));
  add_focus_stop(ui, id, at, at + ImVec2(CLOSE_SIZE, CLOSE_SIZE), FocusRole::Close);
  const bool hovered = ImGui::IsItemHovered();
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const theme::Palette& p = theme::palette();
  if (hovered && p.close_hover_fill) dl->AddRectFilled(at, at + ImVec2(CLOSE_SIZE, CLOSE_SIZE), p.close_hover_fill, 4);
  const ImVec2 c = at + ImVec2(CLOSE_SIZE / 2, CLOSE_SIZE / 2);
  const ImU32 color = hovered ? p.close_cross_hovered : p.close_cross;
  dl->AddLine(c + ImVec2(-4.5f, -4.5f), c + ImVec2(4.5f, 4.5f), color, 1.9f);
  dl->AddLine(c + ImVec2(-4.5f, 4.5f), c + ImVec2(4.5f, -4.5f), color, 1.9f);
  ImGui::RenderNavHighlight(ImRect(at, at + ImVec2(CLOSE_SIZE, CLOSE_SIZE)), ImGui::GetItemID());
  if (hovered) {
    // The standard tooltip, after the pointer has rested a moment.
    constexpr float delay = 0.5f;
    if (GImGui->HoveredIdTimer >= delay) {
      const FontScope font(ui, 14.0f);
      note_text(ui.fonts, tooltip, 14.0f);
      ImGui::BeginTooltip();
      ImDrawList* tip = ImGui::GetWindowDrawList();
      const int first_vertex = tip->VtxBuffer.Size;
      const ImVec2 origin = ImGui::GetCursorScreenPos();
      ImGui::TextUnformatted(tooltip.data(), tooltip.data() + tooltip.size());
      snap_text(tip, first_vertex, origin);
      ImGui::EndTooltip();
    } else {
      ui.requests.redraw_in(delay - GImGui->HoveredIdTimer + 0.02);
    }
  }
  return clicked;
}

void move_window_on_drag(Ui& ui) { move_on_drag(ui, ImGui::GetItemID()); }

}  // namespace setup
