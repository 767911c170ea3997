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
  DWORD start_error = 0;  // GetLastError when the start failed
};

// Starts the program and waits for it to end (killing it after the timeout).
// An empty exe runs args[0] as found by the system: under Wine a Linux
// program given by its Linux path ("/bin/ln") runs natively, but without a
// process handle, so it cannot be waited for (exit_code stays 0).
ProcessResult run_and_wait(const Launch& launch, DWORD timeout_ms = 120000);
// Runs the program with its standard output (and errors) captured.
struct Captured {
  ProcessResult result;
  std::string output;
};
Captured run_and_capture(const Launch& launch, DWORD timeout_ms = 120000);

// The Linux path of a Windows path under Wine (wine_get_unix_file_name);
// nothing elsewhere.
std::optional<std::string> unix_path(std::string_view windows_path);

// A drive letter ("P:") leading to the folder for every process, as subst or
// a mapped network drive gives it: under Wine a symbolic link in the
// prefix's dosdevices folder, elsewhere DefineDosDeviceW. Empty when it
// could not be made. unmap_drive takes it away again.
std::string map_drive_to(std::string_view folder, char letter);
void unmap_drive(const std::string& drive);

// Starts the program and returns its process handle without waiting;
// INVALID_HANDLE_VALUE for a Linux program under Wine, null on failure.
HANDLE start_process(const Launch& launch, DWORD* pid = nullptr);

}  // namespace testing_support
