#include "install/self_removal.h"

#include <windows.h>

#include "base/path.h"
#include "base/utf.h"
#include "install/retry.h"
#include "sys/files.h"
#include "sys/folders.h"
#include "sys/handles.h"
#include "sys/os_error.h"
#include "sys/process.h"
#include "sys/product.h"

namespace setup {

namespace {

std::wstring join_wide(std::wstring_view folder, std::wstring_view name) {
  std::wstring out(folder);
  if (!out.empty() && out.back() != L'\\' && out.back() != L'/') out.push_back(L'\\');
  out.append(name);
  return out;
}

}  // namespace

std::string temp_copy_path(std::uint32_t pid) {
  return join_path(temp_folder(), std::string(TEMP_COPY_PREFIX) + std::to_string(pid) + ".exe");
}

Status hand_off_self_removal(std::string_view install_dir) {
  const std::uint32_t pid = GetCurrentProcessId();
  const std::string copy = temp_copy_path(pid);
  const std::wstring copy_w = utf16_from_utf8(copy);
  const std::string running = running_exe_path().value_or(std::string());
  if (!is_absolute_path(copy)) return Status::failure(path_error(copy, ERROR_BAD_PATHNAME));
  // The moved file keeps its attributes; the sweep must be able to delete it.
  clear_blocking_attributes(running);

  // No MOVEFILE_COPY_ALLOWED: across volumes the move must fail, since a copy
  // would leave the locked original behind.
  if (MoveFileExW(utf16_from_utf8(running).c_str(), copy_w.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    // Needs administrator rights and usually fails; the sweep deletes the copy then.
    MoveFileExW(copy_w.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return Status::success();
  }

  const std::string source = running_exe_path().value_or(std::string());
  if (!CopyFileW(utf16_from_utf8(source).c_str(), copy_w.c_str(), FALSE)) {
    return Status::failure(path_error(copy, GetLastError()));
  }
  return start_detached(copy, {"/_cleanup", std::string(install_dir), "/_wait", std::to_string(pid)}, temp_folder());
}

void run_cleanup(std::wstring_view cleanup_dir, std::optional<std::uint32_t> wait_pid) {
  if (const UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, wait_pid.value_or(0))); process) {
    WaitForSingleObject(process.get(), CLEANUP_WAIT_MS);
  }
  // A relative folder would be looked up in the temporary folder, the copy's
  // working folder, where no uninstaller of ours belongs.
  if (!is_absolute_path(utf8_from_utf16(cleanup_dir))) return;
  const std::wstring uninstaller = join_wide(cleanup_dir, utf16_from_utf8(UNINSTALLER_EXE));
  if (GetFileAttributesW(uninstaller.c_str()) == INVALID_FILE_ATTRIBUTES) return;
  (void)with_retries([&] { return delete_own_file(uninstaller) == 0 ? Status::success() : Status::failure("busy"); });
  RemoveDirectoryW(std::wstring(cleanup_dir).c_str());
}

bool is_temp_copy_name(std::string_view name) {
  constexpr std::string_view suffix = ".exe";
  return name.size() >= TEMP_COPY_PREFIX.size() + suffix.size() && name.starts_with(TEMP_COPY_PREFIX) &&
         name.ends_with(suffix);
}

void sweep_stale_copies() {
  const std::string running = running_exe_path().value_or(std::string());
  const std::string temp = temp_folder();
  if (temp.empty()) return;
  WIN32_FIND_DATAW entry;
  const UniqueFindHandle find(FindFirstFileExW(utf16_from_utf8(join_path(temp, "*")).c_str(), FindExInfoBasic, &entry,
                                               FindExSearchNameMatch, nullptr, 0));
  if (!find) return;
  do {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string name = utf8_from_utf16(entry.cFileName);
    if (!is_temp_copy_name(name)) continue;
    const std::string path = join_path(temp, name);
    if (!same_path(path, running)) (void)delete_own_file(path);
  } while (FindNextFileW(find.get(), &entry));
}

}  // namespace setup
