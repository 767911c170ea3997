// File operations of the transactions, each one attempt, each failing with
// the program's path error text ("<path>: <message> (os error <code>)").
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "sys/file_identity.h"
#include "sys/handles.h"

namespace setup {

// The whole file.
Expected<std::vector<std::uint8_t>> read_whole_file(std::string_view path);
// A whole file mapped read-only into memory. The file is open without write
// sharing for as long as the mapping lives, so its bytes cannot change under
// the view (a writer that already has it open makes the mapping fail); pages
// are read from the file when first touched and count as the process's
// memory only then.
struct MappedFile {
  UniqueHandle file;  // held open: the sharing rule lasts only while a handle does
  UniqueMappedView view;
  std::size_t size = 0;
  std::span<const std::uint8_t> bytes() const { return {static_cast<const std::uint8_t*>(view.get()), size}; }
};
// Fails for an empty file, which cannot be mapped.
Expected<MappedFile> map_whole_file(std::string_view path);
// The two writers below make the file they write as a new one and fail when
// anything (a file, a folder, a link) is already at that name: a link put
// there would otherwise have them write into another file. The caller
// deletes what was there first.
//
// Copies the whole of `from` into the new file `to` in pieces of a fixed
// buffer, flushed to disk before it is closed, so a later rename publishes
// complete contents. Errors while opening or reading name `from`, all others
// `to`.
Status copy_whole_file(std::string_view from, std::string_view to);
// Writes all bytes into the new file with one write (more only after a short
// one), flushed to disk before it is closed, so a later rename publishes
// complete contents.
Status write_whole_file(std::string_view path, std::span<const std::uint8_t> bytes);
// Renames from onto to, replacing an existing file (MOVEFILE_REPLACE_EXISTING,
// same volume only). The error names `to`.
Status rename_replacing(std::string_view from, std::string_view to);
// Copies the file over whatever file is at `to` (CopyFileW). The error names `to`.
Status copy_file_over(std::string_view from, std::string_view to);
Status delete_file(std::string_view path);
// Asks the system to delete the file at the next restart. Only an
// administrator may; a failure is ignored.
void delete_at_restart(std::string_view path);
// The names of the files (not folders) directly in the folder; empty when
// it cannot be listed.
std::vector<std::string> file_names_in(std::string_view folder);

// The program's own files (its two executables and their "exe.new"
// siblings) are its to replace: read-only, hidden or system set on them by
// a user, a backup tool or an earlier run would make a replacement or a
// deletion fail. The user's files never go through these functions.
//
// Clears those three attributes when any is set; a file that is missing or
// whose attributes cannot be changed is left to the operation that follows.
void clear_blocking_attributes(std::string_view path);
void clear_blocking_attributes(std::wstring_view path);
// clear_blocking_attributes, then deletes the file; a file that does not
// exist (any more) counts as deleted.
Status delete_own_file(std::string_view path);
// The same on a path as the system gave it; 0 or the error code.
unsigned long delete_own_file(std::wstring_view path);
// Creates the folder and every missing parent; an existing folder is success.
// The error names `path` also when a parent could not be made.
Status create_folder_all(std::string_view path);
// Deletes a folder with everything in it. Links and junctions inside (and
// the folder itself, if it is one) are removed as links: their targets are
// never entered. Each folder is judged on a handle opened without following
// reparse points, and listed and deleted through that handle, which is held
// without delete sharing so the folder cannot be renamed or swapped while
// its entries are removed by path. The error names `path` with the code of
// the first failure.
Status remove_folder_tree(std::string_view path);
// Removes the folder when it is empty, ignoring every failure. A folder that
// is a link (a junction to a folder moved elsewhere) is removed only when
// the folder it leads to is empty, so the link to anything kept there stays.
void remove_empty_folder(std::string_view path);
void remove_empty_folder(std::wstring_view path);

// How a folder found while removing a tree is treated, decided on what its
// listing showed and on the attributes and reparse tag read from a handle
// opened on it without following reparse points.
enum class FolderVerdict {
  // A folder, also one whose reparse point is no link (a cloud placeholder):
  // list it, delete its entries, then it.
  Enter,
  // A link (junction, symbolic link): delete it through the handle, which is
  // the link itself.
  RemoveLink,
  // Listed as a reparse point, but the handle is on none: the system
  // followed it, or it changed since the listing. Never entered; removed by
  // name (which removes a link as a link) or left for a later attempt.
  RemoveByName,
};
FolderVerdict judge_folder(bool listed_as_reparse_point, unsigned long handle_attributes,
                           unsigned long handle_reparse_tag);

// Deleting a file or folder through a handle opened with DELETE access, as
// every deletion here that must not follow a name does: first with POSIX
// semantics (FileDispositionInfoEx), under which the name is gone at once
// even while other processes hold the file open; where the file system
// refuses that class, the classic way (FileDispositionInfo), under which the
// name stays until the last handle closes. The seam takes the call that sets
// the information, returning 0 or the error code.
// FileDispositionInfoEx, which Windows 10 1607 and later know; MinGW's
// headers declare it for no _WIN32_WINNT that a build can use.
inline constexpr auto DISPOSITION_INFO_EX_CLASS = static_cast<FILE_INFO_BY_HANDLE_CLASS>(21);
using SetFileInformation =
    std::function<unsigned long(HANDLE, FILE_INFO_BY_HANDLE_CLASS, void* information, unsigned long size)>;
// True for the errors with which a file system refuses the extended class
// (FAT, exFAT, network shares, systems before it existed).
bool refuses_extended_disposition(unsigned long error);
// 0 or the error code of the last attempt.
unsigned long delete_through_handle(HANDLE handle, const SetFileInformation& set);

enum class IdentityDeletion {
  Deleted,
  Missing,    // nothing at that name
  Different,  // another file (or a link, or a folder) is at that name
};
// Deletes the file at the path only when it is the file with that identity:
// opened without following reparse points, compared, and deleted through
// that same handle, so nothing put in its place in between is touched.
// Read-only, hidden and system attributes are cleared on it first. Fails
// when it could not be opened or deleted (yet).
Expected<IdentityDeletion> delete_file_with_identity(std::wstring_view path, const FileIdentity& expected);
// Appends the bytes at the end of the file with one write, creating the file
// when it does not exist. The file is open only during the call, and shared
// for reading, writing and deletion, so a reader or another appender never
// blocks it and it never blocks a folder's removal. Refuses (writes nothing
// to) a path that is a link or junction, or a file with more than one name:
// the bytes go only into a file of this path's own.
Status append_to_file(std::string_view path, std::string_view bytes);
// What append_to_file asks of the file it opened: no reparse point (a link,
// a junction) and no second name.
bool is_unshared_plain_file(const BY_HANDLE_FILE_INFORMATION& info);
// The absolute form of a path, relative ones taken from the current folder
// (GetFullPathNameW); nothing when it cannot be formed.
std::optional<std::string> full_path(std::string_view path);
// The length the file system reports; nothing when the query fails.
std::optional<std::uint64_t> file_size(std::string_view path);

}  // namespace setup
