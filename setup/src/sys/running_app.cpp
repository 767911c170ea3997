#include "sys/running_app.h"

#include <windows.h>
#include <tlhelp32.h>

#include "base/path.h"
#include "base/unicode.h"
#include "base/utf.h"
#include "sys/file_identity.h"
#include "sys/handles.h"
#include "sys/process.h"
#include "sys/product.h"

namespace setup {

namespace {

// 40 checks with a pause of 200 ms make up the 8 s given to the mutex.
constexpr int mutex_checks = 40;
constexpr DWORD mutex_check_pause_ms = 200;
constexpr DWORD exit_wait_ms = 5000;
// 20 checks with a pause of 500 ms make up the 10 s of the silent wait.
constexpr int silent_checks = 20;
constexpr DWORD silent_check_pause_ms = 500;

// Empty when the path has no final component; processes_with_image then finds nothing.
std::string lower_file_name(std::string_view path) {
  const auto name = final_component(path);
  return name ? to_lower_full(*name) : std::string();
}

// The file's 8.3 name where it has one; empty otherwise.
std::string lower_short_name(std::string_view path) {
  const std::wstring wide = utf16_from_utf8(path);
  wchar_t buffer[1024] = {};
  const DWORD n = GetShortPathNameW(wide.c_str(), buffer, static_cast<DWORD>(std::size(buffer)));
  if (n == 0 || n >= std::size(buffer)) return {};
  return lower_file_name(utf8_from_utf16(std::wstring_view(buffer, n)));
}

// The image path of an open process; empty when it cannot be read.
std::string image_path(HANDLE process) {
  wchar_t buffer[1024] = {};
  DWORD size = static_cast<DWORD>(std::size(buffer));
  // size goes in as the buffer's capacity in characters and comes back as the path's length
  // without the null, so it serves directly as the length of the view.
  if (!QueryFullProcessImageNameW(process, 0, buffer, &size)) return {};
  return utf8_from_utf16(std::wstring_view(buffer, size));
}

// The file the application runs from, as it was when the search started.
struct ApplicationFile {
  std::string path;
  std::optional<FileIdentity> identity;
};

// The process's image is the application's file: the same text (the fast
// first test), else the same file under another name (a mapped drive, a
// subst drive, a junction, an 8.3 name).
bool runs_application(HANDLE process, const ApplicationFile& app) {
  const std::string image = image_path(process);
  if (image.empty()) return false;
  if (same_path(image, app.path)) return true;
  return app.identity && file_identity(image) == app.identity;
}

bool is_image(DWORD pid, const ApplicationFile& app) {
  const UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  return process && runs_application(process.get(), app);
}

bool exited_within(HANDLE process, DWORD ms) { return WaitForSingleObject(process, ms) == WAIT_OBJECT_0; }

// Ends one listed process, if it is still the application.
void end_process(std::uint32_t pid, const ApplicationFile& app, bool mutex_released) {
  const UniqueHandle process(
      OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process || !runs_application(process.get(), app)) return;
  if (mutex_released && exited_within(process.get(), exit_wait_ms)) return;
  TerminateProcess(process.get(), 1);
  exited_within(process.get(), exit_wait_ms);
}

}  // namespace

RunningList processes_with_image(std::string_view exe_path) {
  RunningList found;
  const std::string target_name = lower_file_name(exe_path);
  if (target_name.empty()) return found;
  const std::string short_name = lower_short_name(exe_path);
  const ApplicationFile app{std::string(exe_path), file_identity(exe_path)};
  const UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return found;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  const DWORD self = GetCurrentProcessId();
  for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry)) {
    std::size_t length = 0;
    while (length < std::size(entry.szExeFile) && entry.szExeFile[length] != L'\0') ++length;
    // The listed name is that of the path the process was started by: only
    // processes under one of the file's own names are opened.
    const std::string name = to_lower_full(utf8_from_utf16(std::wstring_view(entry.szExeFile, length)));
    if (name != target_name && (short_name.empty() || name != short_name)) continue;
    if (entry.th32ProcessID == self) continue;
    if (is_image(entry.th32ProcessID, app)) found.push_back(entry.th32ProcessID);
  }
  return found;
}

bool instance_mutex_exists() {
  const UniqueHandle mutex(OpenMutexW(SYNCHRONIZE, FALSE, utf16_from_utf8(INSTANCE_MUTEX).c_str()));
  if (mutex) return true;
  return GetLastError() == ERROR_ACCESS_DENIED;
}

RunningList find_running_app(std::string_view install_dir, RunningScope scope) {
  RunningList list = processes_with_image(join_path(install_dir, APP_EXE));
  if (scope == RunningScope::AnyCopy && list.empty() && instance_mutex_exists()) list.push_back(0);
  return list;
}

void signal_quit() {
  const UniqueHandle event(OpenEventW(EVENT_MODIFY_STATE, FALSE, utf16_from_utf8(QUIT_EVENT).c_str()));
  if (event) SetEvent(event.get());
}

void close_running_app(const RunningList& running, std::string_view app_path, const Pause& pause) {
  signal_quit();
  bool mutex_released = false;
  for (int check = 0; check < mutex_checks; ++check) {
    if (!instance_mutex_exists()) {
      mutex_released = true;
      break;
    }
    pause(mutex_check_pause_ms);
  }
  const ApplicationFile app{std::string(app_path), file_identity(app_path)};
  for (const std::uint32_t pid : running) {
    if (pid != 0) end_process(pid, app, mutex_released);
  }
}

void wait_for_app_exit(std::string_view install_dir, RunningScope scope, const Pause& pause) {
  for (int check = 0; check < silent_checks; ++check) {
    if (find_running_app(install_dir, scope).empty()) return;
    pause(silent_check_pause_ms);
  }
  const RunningList running = find_running_app(install_dir, scope);
  if (!running.empty()) close_running_app(running, join_path(install_dir, APP_EXE), pause);
}

void launch_app(std::string_view install_dir) {
  (void)start_detached(join_path(install_dir, APP_EXE), {}, install_dir);
}

}  // namespace setup
