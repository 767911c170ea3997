#include "sys/file_identity.h"

#include <windows.h>

#include "base/path.h"
#include "base/utf.h"
#include "sys/handles.h"

namespace setup {

std::optional<FileIdentity> file_identity(std::string_view path) {
  // Backup semantics: a folder can be opened only so; FILE_READ_ATTRIBUTES
  // is all the query needs.
  UniqueHandle handle(CreateFileW(utf16_from_utf8(path).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!handle) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle.get(), &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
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
