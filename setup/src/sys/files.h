// File operations of the transactions, each one attempt, each failing with
// the program's path error text ("<path>: <message> (os error <code>)").
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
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
// Copies the whole of `from` into `to` (created or truncated) in pieces of a
// fixed buffer, flushed to disk before it is closed, so a later rename
// publishes complete contents. Errors while opening or reading name `from`,
// all others `to`.
Status copy_whole_file(std::string_view from, std::string_view to);
// Creates or truncates the file and writes all bytes with one write (more
// only after a short one), flushed to disk before it is closed, so a later
// rename publishes complete contents.
Status write_whole_file(std::string_view path, std::span<const std::uint8_t> bytes);
// Renames from onto to, replacing an existing file (MOVEFILE_REPLACE_EXISTING,
// same volume only). The error names `to`.
Status rename_replacing(std::string_view from, std::string_view to);
Status delete_file(std::string_view path);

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
// never entered. The error names `path` with the code of the first failure.
Status remove_folder_tree(std::string_view path);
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

// The path with the extension of its file name replaced ("a.exe" ->
// "a.exe.new" for "exe.new"), or the extension added when there is none.
std::string with_extension(std::string_view path, std::string_view extension);

}  // namespace setup
