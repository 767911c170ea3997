// One frame of the window as the kit builds it: what the window tells the
// frame (FrameInput), what the frame asks of the window afterwards
// (WindowRequests), and the record every widget is built with (Ui): the
// fonts, the content column, where the frame's elements and focus stops go,
// and the keys of the frame.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/kit/caret_blink.h"
#include "ui/kit/elements.h"

namespace setup {

struct FontSet;

// Wakes the window for another frame; thread-safe, never blocks.
using RedrawHandle = std::function<void()>;

// What the window tells the frame.
struct FrameInput {
  double now = 0;              // the input clock, seconds
  int enter_presses = 0;       // key presses since the last frame (a held key's repeats are none)
  int escape_presses = 0;
  int tab_steps = 0;           // Tab presses less Shift+Tab presses
  unsigned caret_blink_ms = 530;  // GetCaretBlinkTime
  bool window_focused = true;     // the window has the keyboard focus
  bool close_requested = false;  // the system asked the window to close
  ImVec2 window_size{860, 520};  // logical points
  // What assistive technology asked for since the last frame, carried out by
  // the elements they name while the frame is built (as a click would be).
  std::vector<ElementCommand> commands;
};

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

// The column the widgets are laid out in (the screens' content_column).
struct Column {
  ImVec2 min, max;
  float width() const { return max.x - min.x; }
};

// A control the keyboard focus can reach, as the widget that built it
// registers it; the window's focus order is made from them
// (ui/access/focus.h).
enum class FocusRole : std::uint8_t { Field, CheckBox, Button, RowButton, Primary, Close, Progress };
struct FocusStop {
  ImGuiID id = 0;
  ImVec2 min, max;  // logical points
  FocusRole role = FocusRole::Button;
};

struct Ui {
  FontSet& fonts;
  WindowRequests& requests;
  Column column;
  UiElements* elements = nullptr;                      // filled as the widgets are built
  const std::vector<ElementCommand>* commands = nullptr;  // to carry out in this frame
  bool enter = false;        // Enter was pressed in this frame
  bool enter_taken = false;  // a button with the keyboard focus was pressed by it
  // Where the focusable controls register (none in a frame that keeps no focus).
  std::vector<FocusStop>* focus_stops = nullptr;
  unsigned caret_blink_ms = 530;   // the system's caret blink time (CARET_NO_BLINK: steady)
  bool window_focused = true;      // the window has the keyboard focus
};

// Registers the control just built as a stop of this frame (not while
// disabled: a disabled control is skipped, as in native dialogs).
void add_focus_stop(Ui& ui, ImGuiID id, ImVec2 min, ImVec2 max, FocusRole role);

}  // namespace setup
