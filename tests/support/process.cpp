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
    const auto eq = entry.find(L'=', 1);
    if (eq == std::wstring::npos) continue;
    vars[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  FreeEnvironmentStringsW(env);
  for (const auto& [name, value] : changes) {
    const std::wstring wide = setup::utf16_from_utf8(name);
    for (auto it = vars.begin(); it != vars.end();) {
      it = _wcsicmp(it->first.c_str(), wide.c_str()) == 0 ? vars.erase(it) : std::next(it);
    }
    if (value) vars[wide] = setup::utf16_from_utf8(*value);
  }
  std::wstring block;
  for (const auto& [name, value] : vars) block += name + L"=" + value + L'\0';
  block += L'\0';
  return block;
}

}  // namespace

HANDLE start_process(const Launch& launch, DWORD* pid) {
  std::wstring line = setup::utf16_from_utf8(setup::build_command_line(launch.exe, launch.args));
  std::wstring env = environment_block(launch.env);
  const std::wstring exe = setup::utf16_from_utf8(launch.exe);
  const std::wstring cwd = setup::utf16_from_utf8(launch.working_dir);
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(exe.c_str(), line.data(), nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, env.data(),
                      cwd.empty() ? nullptr : cwd.c_str(), &si, &pi)) {
    return nullptr;
  }
  CloseHandle(pi.hThread);
  if (pid) *pid = pi.dwProcessId;
  return pi.hProcess;
}

ProcessResult run_and_wait(const Launch& launch, DWORD timeout_ms) {
  ProcessResult result;
  HANDLE process = start_process(launch, &result.pid);
  if (!process) return result;
  result.started = true;
  if (WaitForSingleObject(process, timeout_ms) != WAIT_OBJECT_0) {
    result.timed_out = true;
    TerminateProcess(process, 99);
    WaitForSingleObject(process, 5000);
  }
  GetExitCodeProcess(process, &result.exit_code);
  CloseHandle(process);
  return result;
}

}  // namespace testing_support
