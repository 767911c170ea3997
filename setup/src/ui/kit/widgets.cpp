#define IMGUI_DEFINE_MATH_OPERATORS
#include "ui/kit/widgets.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/kit/text_draw.h"
#include "ui/kit/theme.h"

namespace setup {

namespace {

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

// A drag area takes no keyboard focus: a click on it leaves the focus
// where it is, and neither Tab nor the arrow keys stop on it.
void unfocusable_area(const char* id, ImVec2 size) {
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

// A solid frame `width` thick just inside `outer`, in four rectangles: no
// blended edges, so each band keeps its colour to the pixel.
void solid_frame(ImDrawList* dl, const ImRect& outer, float width, ImU32 color) {
  const ImVec2 a = outer.Min, b = outer.Max;
  dl->AddRectFilled(a, ImVec2(b.x, a.y + width), color);
  dl->AddRectFilled(ImVec2(a.x, b.y - width), b, color);
  dl->AddRectFilled(ImVec2(a.x, a.y + width), ImVec2(a.x + width, b.y - width), color);
  dl->AddRectFilled(ImVec2(b.x - width, a.y + width), ImVec2(b.x, b.y - width), color);
}

// The keyboard focus ring around `content` (what the control shows), while
// the control has the focus with the ring showing. ImGui's ring is a
// 2-point line blended over three pixels in the focus colour, which merges
// with the gold primary button; this one is two solid bands, the inner
// dark and the outer light, each FOCUS_BAND thick and on whole pixels, so
// that every control stands off one of them and the panel off the outer one.
void focus_ring(ImGuiID id, const ImRect& content) {
  const ImGuiContext& g = *GImGui;
  if (g.NavId != id || g.NavDisableHighlight || g.CurrentWindow->DC.NavHideHighlightOneFrame) return;
  const float scale = ImGui::GetIO().DisplayFramebufferScale.x > 0 ? ImGui::GetIO().DisplayFramebufferScale.x : 1.0f;
  const float band = std::max(1.0f, std::round(theme::FOCUS_BAND * scale)) / scale;
  // Out to whole pixels: the ring never covers a pixel of the control.
  const auto down = [scale](float v) { return std::floor(v * scale + 0.01f) / scale; };
  const auto up = [scale](float v) { return std::ceil(v * scale - 0.01f) / scale; };
  const ImRect inner(ImVec2(down(content.Min.x), down(content.Min.y)), ImVec2(up(content.Max.x), up(content.Max.y)));
  const ImRect middle(inner.Min - ImVec2(band, band), inner.Max + ImVec2(band, band));
  const ImRect outer(middle.Min - ImVec2(band, band), middle.Max + ImVec2(band, band));
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRectFullScreen();
  const theme::Palette& p = theme::palette();
  solid_frame(dl, middle, band, p.focus_ring_inner);
  solid_frame(dl, outer, band, p.focus_ring_outer);
  dl->PopClipRect();
}

// Enter presses the button that has the keyboard focus.
bool pressed_by_enter(Ui& ui, ImGuiID id) {
  if (!ui.enter || !keyboard_focused(id)) return false;
  ui.enter_taken = true;
  return true;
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
  focus_ring(id, box);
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
  const ImVec2 text_at(box_max.x + theme::ITEM_SPACING_X, std::round(at.y + (height - t.y) / 2));
  // The ring keeps the same distance from the box and from the label's last
  // letter (its ink, not its advance) on every side.
  focus_ring(id, ImRect(box_min, ImVec2(text_at.x + t.x - trailing_bearing(ui, text, style.size), box_max.y)));
  draw_text(ui, text_at, text, style);
  return pressed;
}

float label_from_bottom_left(Ui& ui, std::string_view text, TextStyle style, ImVec2 bottom_left) {
  const ImVec2 t = text_size(ui, text, style.size);
  const ImVec2 at(bottom_left.x, bottom_left.y - t.y);
  draw_text(ui, at, text, style);
  record(ui, UiElement{ElementRole::Text, std::string(text), {}, element_state::ReadOnly, at, at + t, text_id(text), {}});
  return t.x;
}

void drag_area(Ui& ui, const char* id, ImVec2 size) {
  unfocusable_area(id, size);
  record_drag_area(ui, id);
  move_on_drag(ui, ImGui::GetItemID());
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
  focus_ring(id, box);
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
  const CaretBlink blink = force_caret_blink(field, ui.window_focused, ui.caret_blink_ms);
  result.edited = ImGui::InputText("##install-folder", &folder) || result.edited;
  const double since_caret_moved = restore_caret_clock(blink);
  if (p.selected_text != 0) recolor_selected_text(dl, first_vertex, p.selection, p.selected_text);
  snap_text(dl, first_vertex, text_origin);
  record_control(ui, ElementRole::Field, field_name, field, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), 0,
                 folder);
  read_left_to_right(ui, row_first, field_first);
  add_focus_stop(ui, field, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), FocusRole::Field);
  const bool editing = ImGui::IsItemActive(), hovered = ImGui::IsItemHovered();
  // With the focus ring the field has one outline, the ring; without it the
  // focus outline while the field takes the keys, else the hover outline
  // over the idle one; both inside the field's edge.
  const bool ring = keyboard_focused(field);
  focus_ring(field, ImRect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax()));
  if ((editing || hovered) && !ring) {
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
  drag_area(ui, "title-strip", ImVec2(drag_width, STRIP_HEIGHT));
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
  focus_ring(id, ImRect(at, at + ImVec2(CLOSE_SIZE, CLOSE_SIZE)));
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

}  // namespace setup
