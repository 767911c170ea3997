// Whether two names lead to the same file or folder. One file has many
// names: an 8.3 short name, a drive letter mapped to it (subst, a network
// drive), a junction or a link on the way. The text rule (same_path) knows
// none of them; the file system's identity of the file (its volume's serial
// number and its file id) is the same under all of them. The id is the
// 128-bit one of FILE_ID_INFO: the 64-bit file index is not unique on every
// file system (ReFS), and is used only where the 128-bit query is refused.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace setup {

struct FileIdentity {
  std::uint64_t volume_serial = 0;
  // FILE_ID_128's bytes as the system gives them; a 64-bit file index is
  // the first eight, in its own (little-endian) order, the rest zero.
  std::array<std::uint8_t, 16> file_id{};
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file or folder the path leads to now, links followed;
// nothing when it cannot be opened (missing, no access). The handle is
// opened with every sharing mode and closed at once, so it never blocks a
// deletion.
std::optional<FileIdentity> file_identity(std::string_view path);
// The same for what is at the path itself: a link there is not followed, so
// it is the link's own identity, never its target's. Fails with the path
// error text, with ERROR_NOT_SUPPORTED on a file system that keeps no ids.
Expected<FileIdentity> file_identity_not_followed(std::string_view path);
// A volume's serial number and a file's id as an identity; nothing for the
// ids (all zeros, all ones) of file systems that keep none.
std::optional<FileIdentity> identity_from_id(std::uint64_t volume_serial, const std::array<std::uint8_t, 16>& file_id);
// The same for a 64-bit file index (BY_HANDLE_FILE_INFORMATION); nothing
// for 0 and all ones.
std::optional<FileIdentity> identity_from_index(std::uint32_t volume_serial, std::uint64_t file_index);
// What the system answered for a handle: FILE_ID_INFO when that query
// succeeded, BY_HANDLE_FILE_INFORMATION when it was needed and succeeded.
struct IdentityAnswers {
  std::optional<FILE_ID_INFO> id_info;
  std::optional<BY_HANDLE_FILE_INFORMATION> handle_info;
};
// The identity those answers give: the 128-bit id where there is one, else
// the 64-bit index; nothing when neither names a file.
std::optional<FileIdentity> identity_from_answers(const IdentityAnswers& answers);
// The identity of the file a handle is open on: FILE_ID_INFO first, the file
// index where that is refused (before Windows 8, some file systems) or
// names no file. Nothing when both fail or the file system keeps no file ids
// (the last error is then ERROR_NOT_SUPPORTED).
std::optional<FileIdentity> file_identity(HANDLE handle);

// A folder and the identity it had when it was looked at, kept so that the
// folder is still recognised after its files (or it) are gone.
struct IdentifiedFolder {
  std::string path;
  std::optional<FileIdentity> identity;
};
IdentifiedFolder identified_folder(std::string_view path);

// same_path first; else whether the path leads to the folder's identity.
bool same_folder(std::string_view path, const IdentifiedFolder& folder);
// is_inside_folder first; else whether one of the path's parent folders
// leads to the folder's identity.
bool is_inside_identified_folder(std::string_view path, const IdentifiedFolder& folder);

}  // namespace setup
