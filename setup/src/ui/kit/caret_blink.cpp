#include "ui/kit/caret_blink.h"

#include <cmath>

namespace setup {

bool caret_shown(double since_moved, unsigned blink_ms) {
  if (blink_ms == CARET_NO_BLINK || blink_ms == 0 || since_moved < 0) return true;
  const double half = blink_ms / 1000.0;
  return static_cast<long long>(std::floor(since_moved / half)) % 2 == 0;
}

std::optional<double> caret_changes_in(double since_moved, unsigned blink_ms) {
  if (blink_ms == CARET_NO_BLINK || blink_ms == 0) return std::nullopt;
  if (since_moved < 0) return -since_moved + blink_ms / 1000.0;
  const double half = blink_ms / 1000.0;
  return (std::floor(since_moved / half) + 1) * half - since_moved;
}

}  // namespace setup
