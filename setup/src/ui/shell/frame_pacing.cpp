#include "ui/shell/frame_pacing.h"

#include <algorithm>
#include <cmath>

namespace setup {

namespace {

constexpr double SAME_WAKE_UP = 0.005;  // seconds; also the slack of a timer that fires a little early

}  // namespace

void add_wake_up(WakeUps& wake_ups, double at) {
  const bool known = std::any_of(wake_ups.due.begin(), wake_ups.due.end(),
                                 [at](double t) { return std::abs(t - at) < SAME_WAKE_UP; });
  if (!known) wake_ups.due.push_back(at);
}

bool take_due_wake_ups(WakeUps& wake_ups, double now) {
  const auto before = wake_ups.due.size();
  std::erase_if(wake_ups.due, [now](double t) { return t <= now + SAME_WAKE_UP; });
  return wake_ups.due.size() != before;
}

std::optional<double> next_wake_up(const WakeUps& wake_ups) {
  if (wake_ups.due.empty()) return std::nullopt;
  return *std::min_element(wake_ups.due.begin(), wake_ups.due.end());
}

bool is_input_message(UINT msg) {
  return (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_KEYFIRST && msg <= WM_KEYLAST) ||
         msg == WM_MOUSELEAVE;
}

}  // namespace setup
