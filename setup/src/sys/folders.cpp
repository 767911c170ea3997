#include "sys/folders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

#include "base/path.h"
#include "base/unicode.h"
#include "base/utf.h"
#include "sys/handles.h"
#include "sys/product.h"

namespace setup {

namespace {

const KNOWNFOLDERID& folder_id(KnownFolder folder) {
  switch (folder) {
    case KnownFolder::LocalAppData: return FOLDERID_LocalAppData;
    case KnownFolder::RoamingAppData: return FOLDERID_RoamingAppData;
    case KnownFolder::Programs: return FOLDERID_Programs;
    case KnownFolder::Desktop: break;
  }
  return FOLDERID_Desktop;
}

std::optional<std::string> known_folder_path(KnownFolder folder) {
  // The owner frees the string on every return, which SHGetKnownFolderPath requires even when it
  // fails.
  UniqueCoTaskString path;
  const HRESULT hr = SHGetKnownFolderPath(folder_id(folder), 0, nullptr, path.receive());
  if (FAILED(hr) || !path || path.get()[0] == L'\0') return std::nullopt;
  return utf8_from_utf16(path.get());
}

std::optional<std::string> environment_variable(std::string_view name) {
  const std::wstring wide_name = utf16_from_utf8(name);
  std::vector<wchar_t> buffer(256);
  for (;;) {
    // A return of 0 means either an unset or an empty variable, and only the last error tells them
    // apart, so a stale code must be cleared first.
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableW(wide_name.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();  // set but empty
    }
    // On success n leaves out the terminator; when the buffer is too small it is the size needed
    // with the terminator. A value of 300 characters gives 301 first, then 300 in a buffer of 301.
    // The loop also covers a value that grows between two calls.
    if (n < buffer.size()) return utf8_from_utf16(std::wstring_view(buffer.data(), n));
    buffer.resize(n);
  }
}

// The fallback is a ready value, so callers have already read the environment even when the known
// folder answers.
std::string known_or(const FolderSources& sources, KnownFolder folder, std::string fallback) {
  if (auto path = sources.known_folder(folder)) return std::move(*path);
  return fallback;
}

std::string env_or_empty(const FolderSources& sources, std::string_view name) {
  return sources.environment(name).value_or(std::string());
}

using GetTempPath2Fn = DWORD(WINAPI*)(DWORD, LPWSTR);

// GetTempPath2W appeared in Windows 11 and late Windows 10 builds; where the
// system lacks it (and under older emulation layers) GetTempPathW answers.
GetTempPath2Fn find_get_temp_path2() {
  // GetModuleHandleW adds no reference, so this handle must not go into a UniqueModule, which
  // would free it.
  const HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  if (!kernel32) return nullptr;
  return reinterpret_cast<GetTempPath2Fn>(reinterpret_cast<void*>(GetProcAddress(kernel32, "GetTempPath2W")));
}

}  // namespace

FolderSources system_folder_sources() { return FolderSources{known_folder_path, environment_variable}; }

UserFolders user_folders_from(const FolderSources& sources) {
  UserFolders f;
  f.local_app_data = known_or(sources, KnownFolder::LocalAppData, env_or_empty(sources, "LOCALAPPDATA"));
  // Must be set before programs, whose fallback is built on it.
  f.app_data = known_or(sources, KnownFolder::RoamingAppData, env_or_empty(sources, "APPDATA"));
  f.programs = known_or(sources, KnownFolder::Programs,
                        join_path(f.app_data, "Microsoft\\Windows\\Start Menu\\Programs"));
  f.desktop = known_or(sources, KnownFolder::Desktop, join_path(env_or_empty(sources, "USERPROFILE"), "Desktop"));
  return f;
}

UserFolders user_folders() { return user_folders_from(system_folder_sources()); }

std::string default_install_dir(const UserFolders& folders) {
  return join_path(join_path(folders.local_app_data, PROGRAMS_SUBDIR), PRODUCT_NAME);
}

std::string install_dir_for_choice(std::string_view chosen, bool holds_app_exe) {
  if (holds_app_exe) return std::string(chosen);
  // Trimming matters for the name test only: "D:\Velmora DPS Meter\" would otherwise end in an
  // empty component and get the name appended again. "D:\Games" becomes "D:\Games\Velmora DPS
  // Meter", while a match in any ASCII case is returned just as chosen.
  const std::string_view trimmed = without_trailing_separators(chosen);
  const std::size_t sep = trimmed.find_last_of("\\/");
  const std::string_view last = sep == std::string_view::npos ? trimmed : trimmed.substr(sep + 1);
  if (to_lower_ascii(last) == to_lower_ascii(PRODUCT_NAME)) return std::string(chosen);
  return join_path(chosen, PRODUCT_NAME);
}

bool path_exists(std::string_view path) {
  return GetFileAttributesW(utf16_from_utf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool is_missing(std::string_view path) {
  if (GetFileAttributesW(utf16_from_utf8(path).c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  const DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

void set_current_folder(std::string_view path) { SetCurrentDirectoryW(utf16_from_utf8(path).c_str()); }

bool desktop_shortcut_exists(const UserFolders& folders) { return path_exists(desktop_shortcut_path(folders)); }

std::string start_menu_shortcut_path(const UserFolders& folders) { return join_path(folders.programs, SHORTCUT_FILE); }
std::string desktop_shortcut_path(const UserFolders& folders) { return join_path(folders.desktop, SHORTCUT_FILE); }
std::string fight_history_dir(const UserFolders& folders) { return join_path(folders.app_data, PRODUCT_NAME); }

std::string temp_folder() {
  // Looked up on the first call and kept for the life of the process.
  static const GetTempPath2Fn get_temp_path2 = find_get_temp_path2();
  wchar_t buffer[MAX_PATH + 2] = {};
  const DWORD n = get_temp_path2 ? get_temp_path2(MAX_PATH + 1, buffer) : GetTempPathW(MAX_PATH + 1, buffer);
  // A result above the size passed in is the length required, not the length written, so the
  // buffer holds no usable path then.
  if (n == 0 || n > MAX_PATH + 1) return {};
  return utf8_from_utf16(std::wstring_view(buffer, n));
}

std::optional<std::string> running_exe_path() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::nullopt;
    // A truncated path returns the full buffer size, so only a smaller n proves the path complete.
    // Doubling from 260 ends with a try at 66560, after which the function gives up.
    if (n < buffer.size()) return utf8_from_utf16(std::wstring_view(buffer.data(), n));
    if (buffer.size() >= 65536) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace setup

namespace setup {

bool is_uninstaller_path(std::string_view path) {
  const auto name = final_component(path);
  // Only the path's name is lowered, as UNINSTALLER_EXE is already lower case; a capital in that
  // constant would make this never match.
  return name && to_lower_ascii(*name) == UNINSTALLER_EXE;
}

bool running_as_uninstaller() {
  const auto path = running_exe_path();
  return path && is_uninstaller_path(*path);
}

}  // namespace setup
