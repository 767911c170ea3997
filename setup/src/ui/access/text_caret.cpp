#include "ui/access/text_caret.h"

#include <imm.h>

#include <cmath>

namespace setup {

CaretPixels caret_pixels(const TextCaret& caret, float scale) {
  return CaretPixels{static_cast<int>(std::lround(caret.top_left.x * scale)),
                     static_cast<int>(std::lround(caret.top_left.y * scale)),
                     std::max(1, static_cast<int>(std::lround(caret.height * scale)))};
}

namespace {

// The composition string starts at the caret; the candidate list opens
// beside it without covering it.
void place_input_method(HWND hwnd, const CaretPixels& at) {
  const HIMC context = ImmGetContext(hwnd);
  if (!context) return;
  COMPOSITIONFORM composition{};
  composition.dwStyle = CFS_FORCE_POSITION;
  composition.ptCurrentPos = POINT{at.x, at.y};
  ImmSetCompositionWindow(context, &composition);
  CANDIDATEFORM candidates{};
  candidates.dwIndex = 0;
  candidates.dwStyle = CFS_EXCLUDE;
  candidates.ptCurrentPos = POINT{at.x, at.y + at.height};
  candidates.rcArea = RECT{at.x, at.y, at.x + 1, at.y + at.height};
  ImmSetCandidateWindow(context, &candidates);
  ImmReleaseContext(hwnd, context);
}

}  // namespace

void SystemCaret::follow(const std::optional<TextCaret>& caret, float scale) {
  if (!caret) {
    hide();
    return;
  }
  const CaretPixels at = caret_pixels(*caret, scale);
  if (placed_ == at) return;
  // A caret of another height is a new caret; never shown: the field paints its own.
  if (!placed_ || placed_->height != at.height) {
    if (placed_) DestroyCaret();
    if (!CreateCaret(hwnd_, nullptr, 1, at.height)) return;
  }
  SetCaretPos(at.x, at.y);
  place_input_method(hwnd_, at);
  placed_ = at;
}

void SystemCaret::hide() {
  if (!placed_) return;
  DestroyCaret();
  placed_.reset();
}

}  // namespace setup
