// Plain records of one frame in reading order; widgets write them,
// accessibility and tests read them.
//
// Every text, button, check box, the folder field, the progress bar and the
// running-application box, and the drag areas, in the order they are built,
// except that a row built from its right end (the folder row, the button
// row) reads left to right, as it is seen and tabbed through. A screen
// reader is answered from them (ui/access/accessibility.h), and the window's
// tests find what to click with them.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <string>
#include <vector>

namespace setup {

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
  std::string description;  // what more a reader is told of it (why the folder is refused); empty for none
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

}  // namespace setup
