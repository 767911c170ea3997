#include "sys/file_identity.h"

#include <windows.h>

#include "base/path.h"
#include "base/utf.h"
#include "sys/handles.h"
#include "sys/os_error.h"

namespace setup {

namespace {

std::optional<FileIdentity> identity_at(std::string_view path, DWORD flags) {
  // Backup semantics: a folder can be opened only so; FILE_READ_ATTRIBUTES
  // is all the query needs.
  UniqueHandle handle(CreateFileW(utf16_from_utf8(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
  if (!handle) return std::nullopt;
  return file_identity(handle.get());
}

}  // namespace

std::optional<FileIdentity> identity_from_index(std::uint32_t volume_serial, std::uint64_t file_index) {
  // Some file systems (network redirectors among them) keep no file index
  // and answer 0 or all ones for every file: such an "identity" would make
  // every file the same one.
  if (file_index == 0 || file_index == ~std::uint64_t{0}) return std::nullopt;
  return FileIdentity{volume_serial, file_index};
}

std::optional<FileIdentity> file_identity(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) return std::nullopt;
  const auto identity = identity_from_index(
      info.dwVolumeSerialNumber, (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
  if (!identity) SetLastError(ERROR_NOT_SUPPORTED);
  return identity;
}

std::optional<FileIdentity> file_identity(std::string_view path) { return identity_at(path, 0); }

Expected<FileIdentity> file_identity_not_followed(std::string_view path) {
  if (const auto identity = identity_at(path, FILE_FLAG_OPEN_REPARSE_POINT)) return *identity;
  return path_failure(path, GetLastError());
}

IdentifiedFolder identified_folder(std::string_view path) { return {std::string(path), file_identity(path)}; }

bool same_folder(std::string_view path, const IdentifiedFolder& folder) {
  if (same_path(path, folder.path)) return true;
  return folder.identity && file_identity(path) == folder.identity;
}

bool is_inside_identified_folder(std::string_view path, const IdentifiedFolder& folder) {
  if (is_inside_folder(path, folder.path)) return true;
  if (!folder.identity) return false;
  for (auto parent = parent_folder(path); parent; parent = parent_folder(*parent)) {
    if (file_identity(*parent) == folder.identity) return true;
  }
  return false;
}

}  // namespace setup
