#include "sys/file_identity.h"

#include <windows.h>

#include <algorithm>
#include <iterator>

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

std::optional<FileIdentity> identity_from_id(std::uint64_t volume_serial, const std::array<std::uint8_t, 16>& file_id) {
  // Some file systems (network redirectors among them) keep no file ids and
  // answer all zeros or all ones for every file: such an "identity" would
  // make every file the same one.
  const auto all = [&](std::uint8_t byte) {
    return std::all_of(file_id.begin(), file_id.end(), [byte](std::uint8_t b) { return b == byte; });
  };
  if (all(0x00) || all(0xFF)) return std::nullopt;
  return FileIdentity{volume_serial, file_id};
}

std::optional<FileIdentity> identity_from_index(std::uint32_t volume_serial, std::uint64_t file_index) {
  if (file_index == ~std::uint64_t{0}) return std::nullopt;
  std::array<std::uint8_t, 16> id{};
  for (std::size_t i = 0; i < 8; ++i) id[i] = static_cast<std::uint8_t>(file_index >> (8 * i));
  return identity_from_id(volume_serial, id);
}

std::optional<FileIdentity> identity_from_answers(const IdentityAnswers& answers) {
  if (answers.id_info) {
    std::array<std::uint8_t, 16> id;
    std::copy(std::begin(answers.id_info->FileId.Identifier), std::end(answers.id_info->FileId.Identifier),
              id.begin());
    if (auto identity = identity_from_id(answers.id_info->VolumeSerialNumber, id)) return identity;
  }
  if (answers.handle_info) {
    const BY_HANDLE_FILE_INFORMATION& info = *answers.handle_info;
    return identity_from_index(info.dwVolumeSerialNumber,
                               (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow);
  }
  return std::nullopt;
}

std::optional<FileIdentity> file_identity(HANDLE handle) {
  IdentityAnswers answers;
  if (FILE_ID_INFO info; GetFileInformationByHandleEx(handle, FileIdInfo, &info, sizeof info)) answers.id_info = info;
  bool queried = answers.id_info.has_value();
  if (!identity_from_answers(answers)) {
    if (BY_HANDLE_FILE_INFORMATION info; GetFileInformationByHandle(handle, &info)) {
      answers.handle_info = info;
      queried = true;
    }
  }
  const auto identity = identity_from_answers(answers);
  if (!identity && queried) SetLastError(ERROR_NOT_SUPPORTED);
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
