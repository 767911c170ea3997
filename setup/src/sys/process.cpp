/*
 * Starts a child process without waiting for it and lets one process wait for another to end. A
 * parent makes a real handle to itself, passes it in the inherited list of start_detached and can
 * tell the child its number. The child turns that number back into a handle with
 * process_to_wait_for, which falls back to the process id, and then blocks in wait_for_exit.
 */
#include "sys/process.h"

#include <windows.h>

#include <cstdint>
#include <vector>

#include "base/argv.h"
#include "base/utf.h"
#include "sys/handles.h"
#include "sys/os_error.h"

namespace setup {

namespace {

// A list of the handles a child inherits; nothing else it could inherit
// reaches it (an open file, another process's handle).
class InheritedHandles {
 public:
  explicit InheritedHandles(std::span<const HANDLE> handles) : handles_(handles.begin(), handles.end()) {
    if (handles_.empty()) return;
    SIZE_T size = 0;
    // This first call has no list to fill and is expected to fail: it only reports the bytes
    // needed for one attribute.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_.resize(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    if (!InitializeProcThreadAttributeList(list, 1, 0, &size)) return;
    if (!UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                   handles_.size() * sizeof(HANDLE), nullptr, nullptr)) {
      // list_ is still null here, so the destructor would not delete the initialised list.
      DeleteProcThreadAttributeList(list);
      return;
    }
    list_ = list;
  }
  InheritedHandles(const InheritedHandles&) = delete;
  InheritedHandles& operator=(const InheritedHandles&) = delete;
  ~InheritedHandles() {
    if (list_) DeleteProcThreadAttributeList(list_);
  }
  bool wanted() const { return !handles_.empty(); }
  // Nothing when handles were wanted but the list could not be made.
  LPPROC_THREAD_ATTRIBUTE_LIST list() const { return list_; }

 private:
  std::vector<HANDLE> handles_;  // the list points into this
  std::vector<std::uint8_t> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
};

}  // namespace

Status start_detached(std::string_view program, const std::vector<std::string>& args, std::string_view working_dir,
                      std::span<const HANDLE> inherited) {
  const std::wstring application = utf16_from_utf8(program);
  // Not const, because CreateProcessW may write into the command line buffer.
  std::wstring command_line = utf16_from_utf8(build_command_line(program, args));
  const std::wstring dir = utf16_from_utf8(working_dir);
  const InheritedHandles handles(inherited);
  if (handles.wanted() && !handles.list()) return path_failure(program, GetLastError());
  STARTUPINFOEXW startup{};
  // The size, the attribute list and the EXTENDED_STARTUPINFO_PRESENT flag go together: the
  // extended form is used only when there are handles to list.
  startup.StartupInfo.cb = handles.wanted() ? sizeof startup : sizeof startup.StartupInfo;
  startup.lpAttributeList = handles.list();
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT | (handles.wanted() ? EXTENDED_STARTUPINFO_PRESENT : 0);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(application.c_str(), command_line.data(), nullptr, nullptr, handles.wanted(), flags, nullptr,
                      dir.empty() ? nullptr : dir.c_str(), &startup.StartupInfo, &info)) {
    return path_failure(program, GetLastError());
  }
  const UniqueHandle process(info.hProcess);
  const UniqueHandle thread(info.hThread);
  return Status::success();
}

std::uint32_t current_process_id() { return GetCurrentProcessId(); }

Expected<UniqueHandle> inheritable_handle_of_this_process() {
  UniqueHandle self;
  // GetCurrentProcess gives a pseudo handle that means "the calling process" wherever it is used,
  // so a child would see itself. Duplicating it makes a real handle, and TRUE makes that
  // inheritable.
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), self.receive(),
                       SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0)) {
    return path_failure("process " + std::to_string(GetCurrentProcessId()), GetLastError());
  }
  return self;
}

std::uint32_t handle_number(HANDLE handle) {
  // Windows handles have only 32 significant bits, so the cut loses nothing in a 64-bit process.
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(handle));
}

WaitedProcess process_to_wait_for(std::optional<std::uint32_t> inherited_handle, std::optional<std::uint32_t> pid) {
  if (inherited_handle) {
    const HANDLE inherited = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(*inherited_handle));
    const DWORD id = GetProcessId(inherited);  // 0 for anything but a process handle
    // Ownership is taken only on a match. Given id 4120 and a handle to process 988, the handle is
    // left open and the process is looked up by id instead.
    if (id != 0 && (!pid || id == *pid)) return {UniqueHandle(inherited), true};
  }
  // Without an id this asks for process 0, which OpenProcess refuses, so the returned owner is
  // empty.
  return {UniqueHandle(OpenProcess(SYNCHRONIZE, FALSE, pid.value_or(0))), false};
}

bool wait_for_exit(HANDLE process, std::optional<std::uint32_t> ms) {
  // A timeout and a failed wait both give false.
  return WaitForSingleObject(process, ms.value_or(INFINITE)) == WAIT_OBJECT_0;
}

}  // namespace setup
