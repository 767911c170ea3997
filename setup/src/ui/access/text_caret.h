// The folder field's caret for the people and tools that follow it (its
// blink is the kit's, ui/kit/caret_blink.h).
//
// - A hidden system caret (CreateCaret, SetCaretPos) follows it, so
//   Magnifier and screen readers, which track the system caret, follow the
//   typing although the field is painted by the program.
// - An input method's composition and candidate windows open at it
//   (ImmSetCompositionWindow, ImmSetCandidateWindow) instead of at the
//   window's corner.
// Positions come in as logical points and go to Windows as the window's
// client pixels at its DPI scale.
#pragma once

#include <windows.h>

#include <imgui.h>

#include <optional>

#include "ui/kit/caret_blink.h"

namespace setup {

// In the window's client pixels.
struct CaretPixels {
  int x = 0, y = 0, height = 0;
  bool operator==(const CaretPixels&) const = default;
};
CaretPixels caret_pixels(const TextCaret& caret, float scale);

// The system caret and the input method of the window, kept at the field's
// caret while it takes the keys. One per window, on the window's thread.
class SystemCaret {
 public:
  explicit SystemCaret(HWND hwnd) : hwnd_(hwnd) {}
  SystemCaret(const SystemCaret&) = delete;
  SystemCaret& operator=(const SystemCaret&) = delete;
  ~SystemCaret() { hide(); }

  // After each frame: the field's caret, or none (the field lost the keys,
  // the window the focus).
  void follow(const std::optional<TextCaret>& caret, float scale);
  // The window lost the focus: the system destroys a caret's use with it.
  void hide();

 private:
  HWND hwnd_;
  std::optional<CaretPixels> placed_;
};

}  // namespace setup
