#include "support/process.h"

#include "base/argv.h"
#include "base/utf.h"

namespace testing_support {

namespace {

// The current environment with the launch's changes, as a CreateProcessW block.
std::wstring environment_block(const std::map<std::string, std::optional<std::string>>& changes) {
  std::map<std::wstring, std::wstring> vars;  // case-sensitive keys are fine for tests
  wchar_t* env = GetEnvironmentStringsW();
  for (const wchar_t* p = env; *p; p += wcslen(p) + 1) {
    std::wstring entry(p);
    // The search starts at 1 because Windows keeps entries such as "=C:=C:\dir", whose name itself
    // begins with '='. Here the name becomes "=C:" instead of an empty string.
    const auto eq = entry.find(L'=', 1);
    if (eq == std::wstring::npos) continue;
    vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  FreeEnvironmentStringsW(env);
  for (const auto& [name, value] : changes) {
    const std::wstring wide = setup::utf16_from_utf8(name);
    // Windows ignores case in variable names but the map does not, so every spelling is erased
    // first: a change to "PATH" replaces "Path" instead of standing beside it. A change without a
    // value ends here, as a removal.
    for (auto it = vars.begin(); it != vars.end();) {
      it = _wcsicmp(it->first.c_str(), wide.c_str()) == 0 ? vars.erase(it) : std::next(it);
    }
    if (value) vars[wide] = setup::utf16_from_utf8(*value);
  }
  std::wstring block;
  for (const auto& [name, value] : vars) block += name + L"=" + value + L'\0';
  // Each entry already ends in a NUL; this additional one marks the end of the whole block.
  block += L'\0';
  return block;
}


std::wstring command_line(const Launch& launch) {
  if (!launch.exe.empty()) return setup::utf16_from_utf8(setup::build_command_line(launch.exe, launch.args));
  std::string line;
  for (const auto& arg : launch.args) line += (line.empty() ? "" : " ") + setup::quote_argument(arg);
  return setup::utf16_from_utf8(line);
}

HANDLE start_with(const Launch& launch, DWORD* pid, HANDLE output) {
  std::wstring line = command_line(launch);
  std::wstring env = environment_block(launch.env);
  const std::wstring exe = setup::utf16_from_utf8(launch.exe);
  const std::wstring cwd = setup::utf16_from_utf8(launch.working_dir);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  if (output) {
    // Output and errors share one handle, so the captured text holds both in the order they were
    // written.
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = output;
    si.hStdError = output;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  }
  PROCESS_INFORMATION pi{};
  // CreateProcessW may write into the command line, hence the modifiable buffer. A null
  // application name makes it take the program from the line's first argument. Handles are
  // inherited only when there is an output to pass on.
  if (!CreateProcessW(exe.empty() ? nullptr : exe.c_str(), line.data(), nullptr, nullptr, output != nullptr,
                      CREATE_UNICODE_ENVIRONMENT, env.data(),
                      cwd.empty() ? nullptr : cwd.c_str(), &si, &pi)) {
    return nullptr;
  }
  if (pid) *pid = pi.dwProcessId;
  // Wine runs a Linux program without a Windows process: no handles come back.
  if (!pi.hProcess) return INVALID_HANDLE_VALUE;
  CloseHandle(pi.hThread);
  return pi.hProcess;
}

}  // namespace

HANDLE start_process(const Launch& launch, DWORD* pid) { return start_with(launch, pid, nullptr); }

Captured run_and_capture(const Launch& launch, DWORD timeout_ms) {
  Captured captured;
  SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return captured;
  // Only the write end is meant for the child, so the read end is taken out of inheritance.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  HANDLE process = start_with(launch, &captured.result.pid, write_end);
  // ReadFile reports the end of the pipe only when the last write handle is closed, so this copy
  // must go before the reading starts.
  CloseHandle(write_end);
  if (process) {
    captured.result.started = true;
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(read_end, buffer, sizeof buffer, &n, nullptr) && n > 0) captured.output.append(buffer, n);
    if (WaitForSingleObject(process, timeout_ms) != WAIT_OBJECT_0) {
      captured.result.timed_out = true;
      TerminateProcess(process, 99);
    }
    GetExitCodeProcess(process, &captured.result.exit_code);
    CloseHandle(process);
  }
  CloseHandle(read_end);
  return captured;
}

std::optional<std::string> unix_path(std::string_view windows_path) {
  using Fn = char*(CDECL*)(const wchar_t*);
  const auto fn = reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!fn) return std::nullopt;
  char* path = fn(setup::utf16_from_utf8(windows_path).c_str());
  if (!path) return std::nullopt;
  std::string out(path);
  // Wine allocates the returned string on the process heap, so it is copied and then freed there.
  HeapFree(GetProcessHeap(), 0, path);
  return out;
}

namespace {

std::optional<std::string> dosdevices_link(char letter) {
  char prefix[MAX_PATH];
  const DWORD n = GetEnvironmentVariableA("WINEPREFIX", prefix, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return std::nullopt;
  return std::string(prefix) + "/dosdevices/" + static_cast<char>(letter | 0x20) + ":";
}

bool drive_exists(const std::string& drive) {
  return GetFileAttributesW(setup::utf16_from_utf8(drive + "\\").c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

std::string map_drive_to(std::string_view folder, char letter) {
  const std::string drive = std::string(1, letter) + ":";
  const auto link = dosdevices_link(letter);
  const auto unix_folder = unix_path(folder);
  if (link && unix_folder) {
    run_and_wait(Launch{"", {"/bin/ln", "-sfn", *unix_folder, *link}});
    // Wine starts a Linux program without waiting for it: watch for the drive.
    for (int i = 0; i < 100 && !drive_exists(drive); ++i) Sleep(50);
  } else {
    DefineDosDeviceW(0, setup::utf16_from_utf8(drive).c_str(), setup::utf16_from_utf8(folder).c_str());
  }
  return drive_exists(drive) ? drive : std::string();
}

void unmap_drive(const std::string& drive) {
  if (drive.empty()) return;
  if (const auto link = dosdevices_link(drive[0])) {
    run_and_wait(Launch{"", {"/bin/rm", "-f", *link}});
    for (int i = 0; i < 100 && drive_exists(drive); ++i) Sleep(50);
  } else {
    DefineDosDeviceW(DDD_REMOVE_DEFINITION, setup::utf16_from_utf8(drive).c_str(), nullptr);
  }
}

ProcessResult run_and_wait(const Launch& launch, DWORD timeout_ms) {
  ProcessResult result;
  HANDLE process = start_process(launch, &result.pid);
  if (!process) {
    result.start_error = GetLastError();
    return result;
  }
  result.started = true;
  if (process == INVALID_HANDLE_VALUE) return result;  // runs on, cannot be waited for
  if (WaitForSingleObject(process, timeout_ms) != WAIT_OBJECT_0) {
    result.timed_out = true;
    TerminateProcess(process, 99);
    // TerminateProcess returns before the process has ended. Without this second wait the exit
    // code could still read as STILL_ACTIVE instead of 99.
    WaitForSingleObject(process, 5000);
  }
  GetExitCodeProcess(process, &result.exit_code);
  CloseHandle(process);
  return result;
}

}  // namespace testing_support
