// Whether two names lead to the same folder. One folder has many names: an
// 8.3 short name, a drive letter mapped to it (subst, a network drive), a
// junction or a link on the way. The text rule (same_path) knows none of
// them; the file system's identity of the folder (its volume's serial number
// and its file id) is the same under all of them.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace setup {

struct FileIdentity {
  std::uint32_t volume_serial = 0;
  std::uint64_t file_id = 0;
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
// A volume's serial number and a file's index as an identity; nothing for
// the indexes (0, all ones) of file systems that keep none.
std::optional<FileIdentity> identity_from_index(std::uint32_t volume_serial, std::uint64_t file_index);
// The identity of the file a handle is open on; nothing when the query fails
// or the file system keeps no file ids (the last error is then
// ERROR_NOT_SUPPORTED).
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
