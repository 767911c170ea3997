// The program's own widgets and painters, drawn with Dear ImGui.
//
// A button with the keyboard focus (the focus ring showing) is pressed by
// Enter as by Space, and then marks the frame's Enter taken.
//
// Every widget places itself at the current cursor of the content column and
// advances it by its height plus the style's item spacing (6 points); all
// sizes are logical points. Interaction ids are ImGui ids made from a fixed
// text ("hero-drag", "title-strip", "close", ...), so hover, press and drag
// state survive from frame to frame in ImGui's own memory and nowhere else.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/focus.h"
#include "ui/fonts.h"
#include "ui/text_caret.h"

namespace setup {

// What a frame asks of the window; the native shell acts on it after the
// frame (or the headless tests read it).
struct WindowRequests {
  bool close = false;         // ask the window to close (a close request the next frame may refuse)
  bool refuse_close = false;  // refuse the close request that came with this frame
  double redraw_after = -1;   // seconds from now; negative for none
  bool start_move = false;    // start a system move of the window now
  std::optional<TextCaret> text_caret;  // the folder field's caret while it takes the keys
  // While an install or uninstall runs, the reason the session must not end
  // (the text of the progress screen); empty when it may.
  std::string shutdown_reason;

  void redraw_in(double seconds) {
    if (redraw_after < 0 || seconds < redraw_after) redraw_after = seconds;
  }
};

struct TextStyle {
  float size;
  ImU32 color;
};

namespace text_style {
TextStyle strip_title();
TextStyle screen_heading();
TextStyle result();
TextStyle plain();
TextStyle dim();
TextStyle note();
TextStyle caption();
TextStyle status();
TextStyle warning();
}  // namespace text_style

// The content column: right of the banner, (323, 14) to (838, 500) in the
// 860 x 520 window.
struct Column {
  ImVec2 min, max;
  float width() const { return max.x - min.x; }
};
Column content_column(ImVec2 window_size);

// The frame's elements as plain records in reading order: every text,
// button, check box, the folder field, the progress bar and the
// running-application box, and the drag areas. That is the order they are
// built in, except that a row built from its right end (the folder row, the
// button row) reads left to right, as it is seen and tabbed through. A
// screen reader is answered from them (ui/accessibility.h), and the window's
// tests find what to click with them.
enum class ElementRole : std::uint8_t { Text, Button, CheckBox, Field, ProgressBar, Alert, DragArea };

namespace element_state {
inline constexpr unsigned Focusable = 1, Focused = 2, Unavailable = 4, Checked = 8, Default = 16, ReadOnly = 32;
}

struct UiElement {
  ElementRole role = ElementRole::Text;
  std::string name;   // as shown; the field's caption; the close button's tooltip
  std::string value;  // the field's text; the progress bar's "NN %"
  unsigned states = 0;  // element_state bits
  ImVec2 min, max;      // points, in the window's client area
  ImGuiID id = 0;       // what a request names (0 for texts, which take none)
};
using UiElements = std::vector<UiElement>;

// Marks the element of the control with the keyboard focus (0: none) as
// focused, and no other. The frame's focus settles only after its controls
// are built (end_focus_frame), so this comes after that.
void mark_focus(UiElements& elements, ImGuiID focused);

// What assistive technology asked of one element, carried out by the frame
// that builds it, as a click or typing would be.
enum class ElementCommandKind : std::uint8_t { Press, Focus, SetValue };
struct ElementCommand {
  ImGuiID id = 0;
  ElementCommandKind kind = ElementCommandKind::Press;
  std::string value;  // for SetValue
};

struct Ui {
  FontSet& fonts;
  WindowRequests& requests;
  Column column;
  UiElements* elements = nullptr;                      // filled as the widgets are built
  const std::vector<ElementCommand>* commands = nullptr;  // to carry out in this frame
  bool enter = false;        // Enter was pressed in this frame
  bool enter_taken = false;  // a button with the keyboard focus was pressed by it
  KeyboardFocus* focus = nullptr;  // where the focusable controls register (none in a frame that keeps no focus)
  unsigned caret_blink_ms = 530;   // the system's caret blink time (CARET_NO_BLINK: steady)
  bool window_focused = true;      // the window has the keyboard focus
};

void space(float points);
void label(Ui& ui, std::string_view text, TextStyle style);
bool primary_button(Ui& ui, std::string_view text, bool enabled);
bool secondary_button(Ui& ui, std::string_view text);
bool checkbox(Ui& ui, std::string_view text, bool* value);
void separator_line(Ui& ui);
void progress_bar(Ui& ui, float fraction);
void status_icon(bool success);

struct FolderRowResult {
  bool browse_clicked = false;
  bool edited = false;
};
// The field is named `field_name` (its caption) for assistive technology.
FolderRowResult folder_row(Ui& ui, std::string_view field_name, std::string_view browse_text, std::string& folder,
                           bool valid);
bool running_app_box(Ui& ui, std::string_view message, std::string_view button_text);

// The title strip: the title and, when shown, the close button at its right
// end. Dragging the strip moves the window. Returns whether the close button
// was clicked.
bool title_strip(Ui& ui, std::string_view title, bool show_close, std::string_view close_tooltip);

// Buttons laid out right to left over the bottom 34 points of the column,
// the first one built at the right end; their elements in reading order,
// left to right.
struct ButtonRow {
  explicit ButtonRow(Ui& ui);
  bool primary(std::string_view text, bool enabled);
  bool secondary(std::string_view text);

 private:
  Ui& ui_;
  float right_;
  std::size_t first_;  // the row's first element
};

// The rounded window panel, the banner picture with its fades, the product
// name, maker and version over it, and the banner's drag area.
struct HeroTexture {
  ImTextureID id = nullptr;
  ImVec2 size{0, 0};      // the picture's, in pixels
  ImVec2 uv_max{1, 1};    // the part of the texture the picture covers (less where it was padded)
};
void paint_background_and_banner(Ui& ui, const HeroTexture& hero, ImVec2 window_size);
// The close button (22 x 22) at the current cursor; returns whether clicked.
bool close_button(Ui& ui, std::string_view tooltip);

// Starts a window move when a drag starts on the last item.
void move_window_on_drag(Ui& ui);

}  // namespace setup
