// The process entry: one run of the setup program, from its arguments to its
// exit code. The executable's WinMain only calls run_setup, so the tests run
// exactly the code the shipped program runs.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace setup {

// The process's arguments split by the Windows rules (CommandLineToArgvW),
// program name first; empty when the command line cannot be split.
std::vector<std::wstring> process_arguments();

// Runs the mode the arguments choose and returns the process exit code:
// 0 success, 1 failure (or a window that cannot open), 2 nothing to uninstall.
std::uint32_t run_setup(std::span<const std::wstring> args);

}  // namespace setup
