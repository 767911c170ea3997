// Starting programs. Every process is started with its full path as the
// application name (never looked up on a search path) and a command line
// that the C runtime and CommandLineToArgvW split back into exactly the
// given arguments.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "sys/handles.h"

namespace setup {

// Starts the program and closes its handles at once, without waiting. It
// inherits the environment and, of this process's handles, exactly the
// inheritable ones listed (none when the list is empty), at the same values.
// Fails with "<program>: <error>".
Status start_detached(std::string_view program, const std::vector<std::string>& args, std::string_view working_dir,
                      std::span<const HANDLE> inherited = {});

std::uint32_t current_process_id();

// A handle of this process that a child may inherit, with which it can wait
// for this process to end and read its id. A handle keeps naming its process
// after that process has ended, when the id may have gone to another one.
Expected<UniqueHandle> inheritable_handle_of_this_process();
// A handle's value as a number for a child's command line; the child
// inherits it at the same value.
std::uint32_t handle_number(HANDLE handle);

// The process to wait for, found from what a parent passed down: the
// inherited handle when it is a handle of a process with the given id (of
// any process when no id was given), else the process that has the id now.
struct WaitedProcess {
  UniqueHandle process;
  bool through_inherited_handle = false;  // else opened by id
};
WaitedProcess process_to_wait_for(std::optional<std::uint32_t> inherited_handle, std::optional<std::uint32_t> pid);
// Waits for the process to end, at most ms milliseconds (without limit when
// nothing is given); true when it has ended.
bool wait_for_exit(HANDLE process, std::optional<std::uint32_t> ms);

}  // namespace setup
