#include "sys/files.h"

#include <windows.h>

#include <algorithm>
#include <memory>
#include <new>

#include "base/path.h"
#include "base/utf.h"
#include "sys/handles.h"
#include "sys/os_error.h"

namespace setup {

namespace {

Status failed(std::string_view path, DWORD code = GetLastError()) { return Status::failure(path_error(path, code)); }

bool is_directory(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Removes one entry that is a link (a symbolic link or junction to a folder
// is a directory entry; to a file, a file entry), or a plain file.
bool remove_entry(const std::wstring& path, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return RemoveDirectoryW(path.c_str()) != 0;
  return DeleteFileW(path.c_str()) != 0;
}

// Depth-first removal; returns the error code of the first failure, or 0.
DWORD remove_tree(const std::wstring& dir, DWORD attributes) {
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return remove_entry(dir, attributes) ? 0 : GetLastError();
  WIN32_FIND_DATAW entry;
  UniqueFindHandle find(FindFirstFileExW((dir + L"\\*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                         nullptr, 0));
  if (!find) return GetLastError();
  DWORD first_error = 0;
  do {
    const std::wstring_view name = entry.cFileName;
    if (name == L"." || name == L"..") continue;
    const std::wstring child = dir + L"\\" + entry.cFileName;
    DWORD error = 0;
    if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
      error = remove_tree(child, entry.dwFileAttributes);
    } else if (!remove_entry(child, entry.dwFileAttributes)) {
      error = GetLastError();
    }
    if (error && !first_error) first_error = error;
  } while (FindNextFileW(find.get(), &entry));
  const DWORD end = GetLastError();
  find.reset();
  if (end != ERROR_NO_MORE_FILES && !first_error) first_error = end;
  if (first_error) return first_error;
  return remove_entry(dir, attributes) ? 0 : GetLastError();
}

}  // namespace

Expected<std::vector<std::uint8_t>> read_whole_file(std::string_view path) {
  UniqueHandle file(CreateFileW(utf16_from_utf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return failed(path);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size)) return failed(path);
  if (size.QuadPart > 0x7FFFFFFF) return failed(path, ERROR_FILE_TOO_LARGE);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (!bytes.empty() && !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
    return failed(path);
  }
  if (read != bytes.size()) return failed(path, ERROR_HANDLE_EOF);
  return bytes;
}

namespace {

// Writes all bytes at the file's position. One call writes everything,
// except where the system stops short and succeeds (Wine does on a full
// disk): the rest is written again, so the call that cannot write anything
// reports why.
Status write_all(HANDLE file, std::span<const std::uint8_t> bytes, std::string_view path) {
  for (std::span<const std::uint8_t> left = bytes; !left.empty();) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(left.size(), 0xFFFFFFFFu));
    if (!WriteFile(file, left.data(), chunk, &written, nullptr)) return failed(path);
    if (written == 0) return failed(path, ERROR_WRITE_FAULT);
    left = left.subspan(written);
  }
  return Status::success();
}

}  // namespace

Status copy_whole_file(std::string_view from, std::string_view to) {
  constexpr DWORD piece = 1 << 20;
  UniqueHandle source(CreateFileW(utf16_from_utf8(from).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!source) return failed(from);
  UniqueHandle target(CreateFileW(utf16_from_utf8(to).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!target) return failed(to);
  // From the heap without exceptions: this runs with a 15 MB setup program
  // and a 16 MB application already in memory.
  const std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[piece]);
  if (!buffer) return failed(to, ERROR_NOT_ENOUGH_MEMORY);
  for (;;) {
    DWORD read = 0;
    if (!ReadFile(source.get(), buffer.get(), piece, &read, nullptr)) return failed(from);
    if (read == 0) break;
    if (Status written = write_all(target.get(), {buffer.get(), read}, to); !written.ok()) return written;
  }
  if (!FlushFileBuffers(target.get())) return failed(to);
  return Status::success();
}

Expected<MappedFile> map_whole_file(std::string_view path) {
  UniqueHandle file(CreateFileW(utf16_from_utf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return failed(path);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size)) return failed(path);
  if (size.QuadPart > 0x7FFFFFFF) return failed(path, ERROR_FILE_TOO_LARGE);
  // A mapping of an empty file fails with ERROR_FILE_INVALID.
  UniqueHandle mapping(CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
  if (!mapping) return failed(path);
  MappedFile mapped;
  mapped.view.reset(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0));
  if (!mapped.view) return failed(path);
  mapped.size = static_cast<std::size_t>(size.QuadPart);
  mapped.file = std::move(file);
  return mapped;  // the view keeps the mapping itself alive
}

Status write_whole_file(std::string_view path, std::span<const std::uint8_t> bytes) {
  if (bytes.size() > 0xFFFFFFFFu) return failed(path, ERROR_FILE_TOO_LARGE);
  UniqueHandle file(CreateFileW(utf16_from_utf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return failed(path);
  if (Status written = write_all(file.get(), bytes, path); !written.ok()) return written;
  if (!FlushFileBuffers(file.get())) return failed(path);
  return Status::success();
}

Status rename_replacing(std::string_view from, std::string_view to) {
  if (MoveFileExW(utf16_from_utf8(from).c_str(), utf16_from_utf8(to).c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return Status::success();
  }
  return failed(to);
}

Status delete_file(std::string_view path) {
  if (DeleteFileW(utf16_from_utf8(path).c_str())) return Status::success();
  return failed(path);
}

void clear_blocking_attributes(std::wstring_view path) {
  constexpr DWORD blocking = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  const std::wstring wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  if (!(attributes & blocking)) return;
  const DWORD kept = attributes & ~blocking;
  SetFileAttributesW(wide.c_str(), kept ? kept : FILE_ATTRIBUTE_NORMAL);
}

void clear_blocking_attributes(std::string_view path) { clear_blocking_attributes(utf16_from_utf8(path)); }

DWORD delete_own_file(std::wstring_view path) {
  clear_blocking_attributes(path);
  if (DeleteFileW(std::wstring(path).c_str())) return 0;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : error;
}

Status delete_own_file(std::string_view path) {
  if (const DWORD error = delete_own_file(utf16_from_utf8(path))) return failed(path, error);
  return Status::success();
}

namespace {

// 0, or the code of the failure that stopped the creation.
DWORD create_folders(std::string_view path) {
  const std::wstring wide = utf16_from_utf8(path);
  if (path.empty() || is_directory(wide)) return 0;
  if (CreateDirectoryW(wide.c_str(), nullptr)) return 0;
  DWORD error = GetLastError();
  if (error == ERROR_PATH_NOT_FOUND) {
    const auto parent = parent_folder(without_trailing_separators(path));
    if (parent && !same_path(*parent, path)) {
      if (const DWORD parent_error = create_folders(*parent)) return parent_error;
      if (CreateDirectoryW(wide.c_str(), nullptr)) return 0;
      error = GetLastError();
    }
  }
  // Someone else may have made it meanwhile; a file in its place is an error.
  if (error == ERROR_ALREADY_EXISTS && is_directory(wide)) return 0;
  return error;
}

}  // namespace

Status create_folder_all(std::string_view path) {
  if (const DWORD error = create_folders(path)) return failed(path, error);
  return Status::success();
}

Status remove_folder_tree(std::string_view path) {
  const std::wstring wide = utf16_from_utf8(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return failed(path);
  if (const DWORD error = remove_tree(wide, attributes)) return failed(path, error);
  return Status::success();
}

bool is_unshared_plain_file(const BY_HANDLE_FILE_INFORMATION& info) {
  return !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) && info.nNumberOfLinks <= 1;
}

Status append_to_file(std::string_view path, std::string_view bytes) {
  if (bytes.size() > 0xFFFFFFFFu) return failed(path, ERROR_FILE_TOO_LARGE);
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end of
  // the file, also when another process appends at the same time. The path
  // is opened as it is, not followed.
  UniqueHandle file(CreateFileW(utf16_from_utf8(path).c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return failed(path);
  // A link, or a second name of another file, placed at the path would have
  // the writes land in a file someone else chose; judged on the open handle,
  // so nothing can be swapped in between.
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(file.get(), &info)) return failed(path);
  if (!is_unshared_plain_file(info)) return failed(path, ERROR_CANT_ACCESS_FILE);
  DWORD written = 0;
  if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) return failed(path);
  if (written != bytes.size()) return failed(path, ERROR_WRITE_FAULT);
  return Status::success();
}

std::optional<std::string> full_path(std::string_view path) {
  const std::wstring wide = utf16_from_utf8(path);
  std::wstring buffer(MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD n = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (n == 0) return std::nullopt;
    if (n < buffer.size()) return utf8_from_utf16(std::wstring_view(buffer.data(), n));
    buffer.resize(n);  // n is the size needed, its NUL included
  }
  return std::nullopt;
}

std::optional<std::uint64_t> file_size(std::string_view path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(utf16_from_utf8(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::string with_extension(std::string_view path, std::string_view extension) {
  const std::size_t name_start = path.find_last_of("\\/") + 1;  // npos + 1 == 0
  const std::size_t dot = path.rfind('.');
  std::string out(path);
  if (dot != std::string_view::npos && dot > name_start) out.resize(dot);
  out.push_back('.');
  out.append(extension);
  return out;
}

}  // namespace setup
