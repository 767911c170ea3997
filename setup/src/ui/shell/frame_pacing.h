// When the window draws: the wake-ups its frames ask for, and how many frames
// a batch of messages needs. The window sleeps otherwise.
//
// Frames ask for wake-ups independently (the running-application watch every
// 1.5 s, a tooltip's delay, the text caret's blink): each is kept until it is
// due, so a nearer one never cancels a farther one. The shell arms its one
// system timer for the earliest.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

namespace setup {

struct WakeUps {
  std::vector<double> due;  // times on the shell's clock, seconds
};

// Keeps a wake-up at `at` (one within a few milliseconds of a kept one is the same).
void add_wake_up(WakeUps& wake_ups, double at);
// Drops the wake-ups that are due at `now`; returns whether there were any.
bool take_due_wake_ups(WakeUps& wake_ups, double now);
// The earliest wake-up still to come.
std::optional<double> next_wake_up(const WakeUps& wake_ups);

// Mouse and keyboard input, and the pointer leaving the window: ImGui shows
// some of their effects only in the frame after the one that saw them, so
// the window draws two frames after them.
bool is_input_message(UINT msg);

}  // namespace setup
