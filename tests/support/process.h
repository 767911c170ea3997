// Starting programs from tests: the setup executable, the stand-in
// application and helper programs, with their exit codes.
#pragma once

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct Launch {
  std::string exe;
  std::vector<std::string> args;
  // Variables to set (a value) or remove (nothing) in the child's environment.
  std::map<std::string, std::optional<std::string>> env;
  std::string working_dir;
};

struct ProcessResult {
  bool started = false;
  bool timed_out = false;
  DWORD exit_code = 0;
  DWORD pid = 0;
};

// Starts the program and waits for it to end (killing it after the timeout).
ProcessResult run_and_wait(const Launch& launch, DWORD timeout_ms = 120000);
// Starts the program and returns its process handle without waiting.
HANDLE start_process(const Launch& launch, DWORD* pid = nullptr);

}  // namespace testing_support
