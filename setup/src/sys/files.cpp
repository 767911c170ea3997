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

Status failed(std::string_view path, DWORD code = GetLastError()) { return path_failure(path, code); }

bool is_directory(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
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

// CREATE_NEW never opens what is already there, and without following
// reparse points a dangling link at the name is not created through either.
HANDLE create_new_file(std::string_view path) {
  return CreateFileW(utf16_from_utf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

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
  UniqueHandle target(create_new_file(to));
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
  UniqueHandle file(create_new_file(path));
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

Status copy_file_over(std::string_view from, std::string_view to) {
  if (CopyFileW(utf16_from_utf8(from).c_str(), utf16_from_utf8(to).c_str(), FALSE)) return Status::success();
  return failed(to);
}

Status delete_file(std::string_view path) {
  if (DeleteFileW(utf16_from_utf8(path).c_str())) return Status::success();
  return failed(path);
}

void delete_at_restart(std::string_view path) {
  MoveFileExW(utf16_from_utf8(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
}

std::vector<std::string> file_names_in(std::string_view folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  const UniqueFindHandle find(FindFirstFileExW(utf16_from_utf8(join_path(folder, "*")).c_str(), FindExInfoBasic, &entry,
                                               FindExSearchNameMatch, nullptr, 0));
  if (!find) return names;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(utf8_from_utf16(entry.cFileName));
  } while (FindNextFileW(find.get(), &entry));
  return names;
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

namespace {

// Without delete sharing: while the handle is open nobody can rename, delete
// or replace the folder, so the paths of its entries keep leading into it.
UniqueHandle open_folder_itself(const std::wstring& path) {
  constexpr DWORD access = FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | DELETE | SYNCHRONIZE;
  return UniqueHandle(CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

std::optional<FILE_ATTRIBUTE_TAG_INFO> attribute_tag(HANDLE handle) {
  FILE_ATTRIBUTE_TAG_INFO info{};
  if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &info, sizeof info)) return std::nullopt;
  return info;
}

DWORD set_information(HANDLE handle, FILE_INFO_BY_HANDLE_CLASS kind, void* information, DWORD size) {
  return SetFileInformationByHandle(handle, kind, information, size) ? 0 : GetLastError();
}

bool mark_for_deletion(HANDLE handle) {
  const DWORD error = delete_through_handle(handle, set_information);
  SetLastError(error);
  return error == 0;
}

// A read-only file or folder cannot be marked for deletion.
void clear_attributes_through(HANDLE handle, DWORD attributes, DWORD cleared) {
  if (!(attributes & cleared)) return;
  constexpr DWORD settable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                             FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED | FILE_ATTRIBUTE_TEMPORARY;
  FILE_BASIC_INFO basic{};  // zero times: left as they are
  const DWORD kept = attributes & settable & ~cleared;
  basic.FileAttributes = kept ? kept : FILE_ATTRIBUTE_NORMAL;
  SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
}

struct ListedEntry {
  std::wstring name;
  DWORD attributes;
};

// Every entry of the open folder but "." and ".."; 0 or the error code.
DWORD list_folder(HANDLE folder, std::vector<ListedEntry>& entries) {
  std::vector<std::uint64_t> buffer(8192);  // 64 KiB, aligned for the records
  const DWORD bytes = static_cast<DWORD>(buffer.size() * sizeof buffer[0]);
  for (FILE_INFO_BY_HANDLE_CLASS request = FileIdBothDirectoryRestartInfo;; request = FileIdBothDirectoryInfo) {
    if (!GetFileInformationByHandleEx(folder, request, buffer.data(), bytes)) {
      const DWORD error = GetLastError();
      return error == ERROR_NO_MORE_FILES ? 0 : error;
    }
    const auto* record = reinterpret_cast<const std::uint8_t*>(buffer.data());
    for (;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(record);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") entries.push_back({std::wstring(name), entry->FileAttributes});
      if (entry->NextEntryOffset == 0) break;
      record += entry->NextEntryOffset;
    }
  }
}

DWORD remove_tree(const std::wstring& path, bool listed_as_reparse_point);

// A file, or a link to one: DeleteFileW removes the entry itself, never what
// a link leads to. A file already gone counts as deleted.
DWORD remove_listed_entry(const std::wstring& path, DWORD listed_attributes) {
  if (listed_attributes & FILE_ATTRIBUTE_DIRECTORY) {
    return remove_tree(path, (listed_attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0);
  }
  if (listed_attributes & FILE_ATTRIBUTE_READONLY) {
    SetFileAttributesW(path.c_str(), listed_attributes & ~FILE_ATTRIBUTE_READONLY);
  }
  if (DeleteFileW(path.c_str())) return 0;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND ? 0 : error;
}

// Depth-first removal; returns the error code of the first failure, or 0.
DWORD remove_tree(const std::wstring& path, bool listed_as_reparse_point) {
  UniqueHandle folder = open_folder_itself(path);
  if (!folder) return GetLastError();
  const auto tag = attribute_tag(folder.get());
  if (!tag) return GetLastError();
  switch (judge_folder(listed_as_reparse_point, tag->FileAttributes, tag->ReparseTag)) {
    case FolderVerdict::RemoveLink:
      return mark_for_deletion(folder.get()) ? 0 : GetLastError();
    case FolderVerdict::RemoveByName:
      folder.reset();  // it holds the name without delete sharing
      return RemoveDirectoryW(path.c_str()) ? 0 : GetLastError();
    case FolderVerdict::Enter:
      break;
  }
  std::vector<ListedEntry> entries;
  if (const DWORD error = list_folder(folder.get(), entries)) return error;
  DWORD first_error = 0;
  for (const ListedEntry& entry : entries) {
    const DWORD error = remove_listed_entry(path + L"\\" + entry.name, entry.attributes);
    if (error && !first_error) first_error = error;
  }
  if (first_error) return first_error;
  clear_attributes_through(folder.get(), tag->FileAttributes, FILE_ATTRIBUTE_READONLY);
  return mark_for_deletion(folder.get()) ? 0 : GetLastError();
}

// Lists the folder the path leads to, following links; false when it cannot be listed.
bool leads_to_empty_folder(HANDLE folder) {
  std::vector<ListedEntry> entries;
  return list_folder(folder, entries) == 0 && entries.empty();
}

bool leads_to_empty_folder(const std::wstring& path) {
  const UniqueHandle target(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY | SYNCHRONIZE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return target && leads_to_empty_folder(target.get());
}

}  // namespace

bool refuses_extended_disposition(unsigned long error) {
  switch (error) {
    case ERROR_INVALID_PARAMETER:  // FAT and exFAT; a system without the class
    case ERROR_NOT_SUPPORTED:      // network redirectors
    case ERROR_INVALID_FUNCTION:   // file systems that know no such request
      return true;
    default:
      return false;
  }
}

static_assert(DISPOSITION_INFO_EX_CLASS == FileIdExtdDirectoryRestartInfo + 1, "the class after the last one MinGW knows");

unsigned long delete_through_handle(HANDLE handle, const SetFileInformation& set) {
  // The name goes at once, although another process (Explorer, the search
  // indexer, a virus scanner) still has the file or folder open: its folder
  // is empty as soon as its last entry has been deleted.
  FILE_DISPOSITION_INFO_EX extended{FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                                    FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE};
  const DWORD error = set(handle, DISPOSITION_INFO_EX_CLASS, &extended, sizeof extended);
  if (!refuses_extended_disposition(error)) return error;
  // Where the class is refused the classic deletion is all there is: the
  // name stays until the last handle on the file is closed.
  FILE_DISPOSITION_INFO classic{TRUE};
  return set(handle, FileDispositionInfo, &classic, sizeof classic);
}

FolderVerdict judge_folder(bool listed_as_reparse_point, unsigned long handle_attributes,
                           unsigned long handle_reparse_tag) {
  if (handle_attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // Only a name surrogate stands for another place; other tags (cloud
    // files, deduplication) mark a folder that is really here.
    return IsReparseTagNameSurrogate(handle_reparse_tag) ? FolderVerdict::RemoveLink : FolderVerdict::Enter;
  }
  return listed_as_reparse_point ? FolderVerdict::RemoveByName : FolderVerdict::Enter;
}

Status remove_folder_tree(std::string_view path) {
  const std::wstring wide = utf16_from_utf8(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return failed(path);
  if (const DWORD error = remove_tree(wide, (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
    return failed(path, error);
  }
  return Status::success();
}

void remove_empty_folder(std::string_view path) { remove_empty_folder(utf16_from_utf8(path)); }

void remove_empty_folder(std::wstring_view path) {
  const std::wstring wide(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  UniqueHandle folder = open_folder_itself(wide);
  if (!folder) return;
  const auto tag = attribute_tag(folder.get());
  if (!tag) return;
  switch (judge_folder((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0, tag->FileAttributes, tag->ReparseTag)) {
    case FolderVerdict::Enter:
      // Refused for a folder that is not empty, as RemoveDirectoryW is.
      mark_for_deletion(folder.get());
      return;
    case FolderVerdict::RemoveLink:
      if (leads_to_empty_folder(wide)) mark_for_deletion(folder.get());
      return;
    case FolderVerdict::RemoveByName:
      // The handle is on the folder the link leads to.
      if (!leads_to_empty_folder(folder.get())) return;
      folder.reset();
      RemoveDirectoryW(wide.c_str());
      return;
  }
}

Expected<IdentityDeletion> delete_file_with_identity(std::wstring_view path, const FileIdentity& expected) {
  const UniqueHandle file(CreateFileW(std::wstring(path).c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return IdentityDeletion::Missing;
    return failed(utf8_from_utf16(path), error);
  }
  if (file_identity(file.get()) != expected) return IdentityDeletion::Different;
  if (const auto tag = attribute_tag(file.get())) {
    clear_attributes_through(file.get(), tag->FileAttributes,
                             FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  }
  if (!mark_for_deletion(file.get())) return failed(utf8_from_utf16(path));
  return IdentityDeletion::Deleted;
}

}  // namespace setup
