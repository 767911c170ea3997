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
#include <string>
#include <string_view>

#include "ui/kit/frame.h"
#include "ui/kit/text_styles.h"

namespace setup {

void space(float points);
void label(Ui& ui, std::string_view text, TextStyle style);
// A text the screen says of itself (its result), shown as a label and told
// to a screen reader as an alert when it appears.
void announcement(Ui& ui, std::string_view text, TextStyle style);
// One line of text with its bottom-left corner at `bottom_left`, the cursor
// left where it is; returns the text's width.
float label_from_bottom_left(Ui& ui, std::string_view text, TextStyle style, ImVec2 bottom_left);
bool checkbox(Ui& ui, std::string_view text, bool* value);
void separator_line(Ui& ui);
// Named `name` (the screen's heading) for assistive technology, its value
// the percentage with the step; a focus stop.
void progress_bar(Ui& ui, std::string_view name, float fraction, std::string_view step);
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

// An area of the size at the cursor that moves the window when dragged
// (once per press); it never takes the keyboard focus.
void drag_area(Ui& ui, const char* id, ImVec2 size);

// The close button (22 x 22) at the current cursor; returns whether clicked.
bool close_button(Ui& ui, std::string_view tooltip);

}  // namespace setup
