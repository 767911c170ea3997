#include "install/self_removal.h"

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

std::string temp_copy_path(std::uint32_t pid) {
  return join_path(temp_folder(), std::string(TEMP_COPY_PREFIX) + std::to_string(pid) + ".exe");
}

Status hand_off_self_removal(std::string_view install_dir) {
  const std::uint32_t pid = current_process_id();
  const std::string copy = temp_copy_path(pid);
  const std::string running = running_exe_path().value_or(std::string());
  if (!is_absolute_path(copy)) return path_failure(copy, ERROR_BAD_PATHNAME);
  // The moved file keeps its attributes; the sweep must be able to delete it.
  clear_blocking_attributes(running);

  // A plain rename: across volumes the move must fail, since a copy would
  // leave the locked original behind.
  if (rename_replacing(running, copy).ok()) {
    // Needs administrator rights and usually fails; the sweep deletes the copy then.
    delete_at_restart(copy);
    return Status::success();
  }

  // The copy will delete the uninstaller only if it is still this file: by
  // the time it runs, another install may have put its own in its place.
  const auto identity = file_identity_not_followed(running);
  if (!identity.ok()) {
    // A file system without file ids cannot tell this uninstaller from one
    // that takes its place later: the file stays rather than risk that.
    if (identity.status().system_code() == ERROR_NOT_SUPPORTED) return Status::success();
    return identity.status();
  }
  if (Status copied = copy_file_over(running, copy); !copied.ok()) return copied;
  // The copy waits on a handle rather than on the id alone: the id may be
  // given to another process by the time the copy looks it up.
  auto self = inheritable_handle_of_this_process();
  if (!self.ok()) return path_failure(copy, self.status().system_code());
  const HANDLE inherited[] = {self.value().get()};
  return start_detached(copy,
                        {"/_cleanup", std::string(install_dir), "/_wait", std::to_string(pid), "/_handle",
                         std::to_string(handle_number(self.value().get())), "/_identity",
                         identity_argument(identity.value())},
                        temp_folder(), inherited);
}

namespace {

// True when the uninstaller was deleted; false when it is missing, is
// another file, or stayed busy through all attempts.
bool delete_uninstaller(const std::wstring& path, const FileIdentity& identity, const Pause& pause) {
  std::optional<IdentityDeletion> outcome;
  (void)with_retries(
      [&] {
        auto deleted = delete_file_with_identity(path, identity);
        if (!deleted.ok()) return deleted.status();
        outcome = deleted.value();
        return Status::success();
      },
      pause);
  return outcome == IdentityDeletion::Deleted;
}

constexpr char hex_digits[] = "0123456789abcdef";

std::optional<std::uint8_t> hex_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

// Bytes as hexadecimal digits, the last byte first (the id as one number).
std::string hex_of_bytes(const std::uint8_t* bytes, std::size_t count) {
  std::string out;
  for (std::size_t i = count; i-- > 0;) {
    out.push_back(hex_digits[bytes[i] >> 4]);
    out.push_back(hex_digits[bytes[i] & 0xF]);
  }
  return out;
}

// The reverse of hex_of_bytes; false for anything but 2 * count digits.
bool bytes_of_hex(std::string_view text, std::uint8_t* bytes, std::size_t count) {
  if (text.size() != 2 * count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const auto high = hex_digit(text[2 * (count - 1 - i)]);
    const auto low = hex_digit(text[2 * (count - 1 - i) + 1]);
    if (!high || !low) return false;
    bytes[i] = static_cast<std::uint8_t>(*high << 4 | *low);
  }
  return true;
}

constexpr std::size_t serial_bytes = 8, id_bytes = 16;

}  // namespace

std::string identity_argument(const FileIdentity& identity) {
  std::uint8_t serial[serial_bytes];
  for (std::size_t i = 0; i < serial_bytes; ++i) serial[i] = static_cast<std::uint8_t>(identity.volume_serial >> (8 * i));
  return hex_of_bytes(serial, serial_bytes) + '-' + hex_of_bytes(identity.file_id.data(), id_bytes);
}

std::optional<FileIdentity> identity_from_argument(std::string_view text) {
  const std::size_t serial_digits = 2 * serial_bytes;
  if (text.size() != serial_digits + 1 + 2 * id_bytes || text[serial_digits] != '-') return std::nullopt;
  std::uint8_t serial[serial_bytes];
  FileIdentity identity;
  if (!bytes_of_hex(text.substr(0, serial_digits), serial, serial_bytes) ||
      !bytes_of_hex(text.substr(serial_digits + 1), identity.file_id.data(), id_bytes)) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < serial_bytes; ++i) identity.volume_serial |= std::uint64_t{serial[i]} << (8 * i);
  return identity;
}

void run_cleanup(const CleanupJob& job, const Pause& pause) {
  if (const WaitedProcess uninstaller = process_to_wait_for(job.wait_handle, job.wait_pid); uninstaller.process) {
    // The handle names the uninstaller itself, however long it runs: its
    // window may stay on its last screen for as long as the player leaves
    // it there. A process found by its id alone may be another one that got
    // the id meanwhile, and is waited for only so long.
    const auto limit = uninstaller.through_inherited_handle ? std::nullopt : std::optional(CLEANUP_WAIT_MS);
    (void)wait_for_exit(uninstaller.process.get(), limit);
  }
  // A relative folder would be looked up in the temporary folder, the copy's
  // working folder, where no uninstaller of ours belongs.
  if (!is_absolute_path(utf8_from_utf16(job.dir))) return;
  const auto identity = identity_from_argument(job.uninstaller_identity.value_or(std::string()));
  if (!identity) return;
  const std::wstring uninstaller = join_path(job.dir, utf16_from_utf8(UNINSTALLER_EXE));
  // Under the lock no install writes into the folder while its uninstaller
  // and the folder go; one that ran in between and put its own uninstaller
  // there is told apart by the identity.
  (void)run_locked([&] {
    if (delete_uninstaller(uninstaller, *identity, pause)) remove_folder_if_own(utf8_from_utf16(job.dir));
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
  for (const std::string& name : file_names_in(temp)) {
    if (!is_temp_copy_name(name)) continue;
    const std::string path = join_path(temp, name);
    if (!same_path(path, running)) (void)delete_own_file(path);
  }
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
