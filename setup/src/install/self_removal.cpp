#include "install/self_removal.h"

#include <windows.h>

#include "base/path.h"
#include "base/utf.h"
#include "install/folder_ownership.h"
#include "install/retry.h"
#include "install/transaction_lock.h"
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

  // The copy will delete the uninstaller only if it is still this file: by
  // the time it runs, another install may have put its own in its place.
  const auto identity = file_identity_not_followed(running);
  if (!identity) {
    // A file system without file ids cannot tell this uninstaller from one
    // that takes its place later: the file stays rather than risk that.
    if (GetLastError() == ERROR_NOT_SUPPORTED) return Status::success();
    return Status::failure(path_error(running, GetLastError()));
  }
  const std::string source = running_exe_path().value_or(std::string());
  if (!CopyFileW(utf16_from_utf8(source).c_str(), copy_w.c_str(), FALSE)) {
    return Status::failure(path_error(copy, GetLastError()));
  }
  // A handle keeps naming this process after it has ended; its id may
  // be given to another process by the time the copy looks it up.
  UniqueHandle self;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), self.receive(),
                       SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0)) {
    return Status::failure(path_error(copy, GetLastError()));
  }
  const HANDLE inherited[] = {self.get()};
  const auto handle_value = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(self.get()));
  return start_detached(copy,
                        {"/_cleanup", std::string(install_dir), "/_wait", std::to_string(pid), "/_handle",
                         std::to_string(handle_value), "/_identity", identity_argument(*identity)},
                        temp_folder(), inherited);
}

namespace {

// The uninstaller's process: the inherited handle when it is a handle of a
// process with the given id (of any process when no id was given), else the
// process that has the id now.
UniqueHandle uninstaller_process(const CleanupJob& job) {
  if (job.wait_handle) {
    const HANDLE inherited = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(*job.wait_handle));
    const DWORD pid = GetProcessId(inherited);  // 0 for anything but a process handle
    if (pid != 0 && (!job.wait_pid || pid == *job.wait_pid)) return UniqueHandle(inherited);
  }
  return UniqueHandle(OpenProcess(SYNCHRONIZE, FALSE, job.wait_pid.value_or(0)));
}

// True when the uninstaller was deleted; false when it is missing, is
// another file, or stayed busy through all attempts.
bool delete_uninstaller(const std::wstring& path, const FileIdentity& identity) {
  IdentityDeletion outcome = IdentityDeletion::Failed;
  (void)with_retries([&] {
    outcome = delete_file_with_identity(path, identity);
    return outcome == IdentityDeletion::Failed ? Status::failure("busy") : Status::success();
  });
  return outcome == IdentityDeletion::Deleted;
}

// All the value's digits, upper ones first (8 for 32 bits, 16 for 64).
template <class Unsigned>
void append_hex(std::string& out, Unsigned value) {
  constexpr char digits[] = "0123456789abcdef";
  for (int shift = static_cast<int>(sizeof value) * 8 - 4; shift >= 0; shift -= 4) {
    out.push_back(digits[(value >> shift) & 0xF]);
  }
}

std::optional<std::uint64_t> hex_number(std::string_view text) {
  std::uint64_t value = 0;
  for (const char c : text) {
    value <<= 4;
    if (c >= '0' && c <= '9') {
      value |= static_cast<std::uint64_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      value |= static_cast<std::uint64_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      value |= static_cast<std::uint64_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return value;
}

}  // namespace

std::string identity_argument(const FileIdentity& identity) {
  std::string out;
  append_hex(out, identity.volume_serial);
  out.push_back('-');
  append_hex(out, identity.file_id);
  return out;
}

std::optional<FileIdentity> identity_from_argument(std::string_view text) {
  constexpr std::size_t serial_digits = 8, id_digits = 16;
  if (text.size() != serial_digits + 1 + id_digits || text[serial_digits] != '-') return std::nullopt;
  const auto serial = hex_number(text.substr(0, serial_digits));
  const auto id = hex_number(text.substr(serial_digits + 1));
  if (!serial || !id) return std::nullopt;
  return FileIdentity{static_cast<std::uint32_t>(*serial), *id};
}

void run_cleanup(const CleanupJob& job) {
  if (const UniqueHandle process = uninstaller_process(job); process) {
    WaitForSingleObject(process.get(), CLEANUP_WAIT_MS);
  }
  // A relative folder would be looked up in the temporary folder, the copy's
  // working folder, where no uninstaller of ours belongs.
  if (!is_absolute_path(utf8_from_utf16(job.dir))) return;
  const auto identity = identity_from_argument(job.uninstaller_identity.value_or(std::string()));
  if (!identity) return;
  const std::wstring uninstaller = join_wide(job.dir, utf16_from_utf8(UNINSTALLER_EXE));
  // Under the lock no install writes into the folder while its uninstaller
  // and the folder go; one that ran in between and put its own uninstaller
  // there is told apart by the identity.
  (void)run_locked([&] {
    if (delete_uninstaller(uninstaller, *identity)) remove_folder_if_own(utf8_from_utf16(job.dir));
    return Status::success();
  });
}

bool is_temp_copy_name(std::string_view name) {
  constexpr std::string_view suffix = ".exe";
  return name.size() >= TEMP_COPY_PREFIX.size() + suffix.size() && name.starts_with(TEMP_COPY_PREFIX) &&
         name.ends_with(suffix);
}

namespace {

void delete_stale_copies() {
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

}  // namespace

void sweep_stale_copies() {
  (void)run_locked(
      [] {
        delete_stale_copies();
        return Status::success();
      },
      0);
}

}  // namespace setup
