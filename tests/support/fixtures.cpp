#include "support/fixtures.h"

#include <objbase.h>
#include <shellapi.h>

#include <cstring>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "base/path.h"
#include "base/utf.h"
#include "sys/handles.h"
#include "sys/product.h"
#include "sys/registry.h"
#include "sys/setup_state.h"
#include "sys/running_app.h"

namespace testing_support {

using setup::utf16_from_utf8;
using setup::utf8_from_utf16;

// A file that cannot be opened gives the same empty result as an empty file; use exists() to tell
// them apart.
Bytes read_bytes(std::string_view path) {
  std::ifstream in(utf16_from_utf8(path).c_str(), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_text(std::string_view path) {
  const Bytes bytes = read_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void write_bytes(std::string_view path, std::string_view content) {
  std::ofstream out(utf16_from_utf8(path).c_str(), std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

bool exists(std::string_view path) { return setup::path_exists(path); }

// Creates missing parent folders too; a folder that already exists is left as it is.
void make_folder(std::string_view path) { SHCreateDirectoryExW(nullptr, utf16_from_utf8(path).c_str(), nullptr); }

// Lists folders as well as files, relative to the given folder: a file b.txt in a subfolder a
// gives "a" and "a\b.txt". A missing folder gives an empty list.
std::vector<std::string> list_tree(std::string_view folder) {
  std::vector<std::string> found;
  std::function<void(const std::string&)> walk = [&](const std::string& relative) {
    WIN32_FIND_DATAW entry;
    const std::string dir = relative.empty() ? std::string(folder) : setup::join_path(folder, relative);
    HANDLE find = FindFirstFileW(utf16_from_utf8(setup::join_path(dir, "*")).c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
      const std::string name = utf8_from_utf16(entry.cFileName);
      // Following these two entries would make the walk recurse without end.
      if (name == "." || name == "..") continue;
      const std::string child = relative.empty() ? name : relative + "\\" + name;
      found.push_back(child);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) walk(child);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
  };
  walk("");
  // The order of FindNextFileW depends on the file system; sorting lets tests compare whole lists.
  std::sort(found.begin(), found.end());
  return found;
}

namespace {

setup::UniqueKey open_product_key(REGSAM access) {
  setup::UniqueKey key;
  RegOpenKeyExW(HKEY_CURRENT_USER, utf16_from_utf8(setup::UNINSTALL_KEY).c_str(), 0, access, key.receive());
  return key;
}

}  // namespace

std::vector<std::string> uninstall_value_names() {
  std::vector<std::string> names;
  const setup::UniqueKey key = open_product_key(KEY_READ);
  if (!key) return names;
  for (DWORD i = 0;; ++i) {
    wchar_t name[256];
    // Reset on each pass, because the call replaces the buffer's capacity with the length of the
    // name, without its NUL.
    DWORD length = 256;
    if (RegEnumValueW(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(utf8_from_utf16(std::wstring_view(name, length)));
  }
  return names;
}

std::optional<RegValue> uninstall_value(std::string_view name) {
  const setup::UniqueKey key = open_product_key(KEY_READ);
  if (!key) return std::nullopt;
  RegValue value;
  std::vector<BYTE> data(65536);
  value.size = static_cast<DWORD>(data.size());
  if (RegQueryValueExW(key.get(), utf16_from_utf8(name).c_str(), nullptr, &value.type, data.data(), &value.size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  // The size is in bytes and counts the stored NUL: "1.0" takes 8 bytes, and 8 / 2 - 1 gives 3
  // characters.
  if (value.type == REG_SZ && value.size >= 2) {
    value.text.assign(reinterpret_cast<const wchar_t*>(data.data()), value.size / 2 - 1);
  }
  if (value.type == REG_DWORD && value.size == 4) std::memcpy(&value.number, data.data(), 4);
  return value;
}

// Creates the key when it is absent, so a test can plant a value without installing first.
void set_uninstall_string(std::string_view name, std::wstring_view value) {
  setup::UniqueKey key;
  RegCreateKeyExW(HKEY_CURRENT_USER, utf16_from_utf8(setup::UNINSTALL_KEY).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                  key.receive(), nullptr);
  const std::wstring data(value);
  RegSetValueExW(key.get(), utf16_from_utf8(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>((data.size() + 1) * 2));
}

bool uninstall_key_exists() { return static_cast<bool>(open_product_key(KEY_READ)); }

std::optional<Shortcut> read_shortcut(std::string_view link_path) {
  // Declared before the COM pointers so that it is destroyed after them.
  const setup::ComScope com;
  setup::ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.receive()))) {
    return std::nullopt;
  }
  setup::ComPtr<IPersistFile> file;
  if (FAILED(link->QueryInterface(IID_IPersistFile, file.receive()))) return std::nullopt;
  if (FAILED(file->Load(utf16_from_utf8(link_path).c_str(), STGM_READ))) return std::nullopt;
  Shortcut s;
  wchar_t buffer[MAX_PATH * 4];
  // SLGP_RAWPATH keeps environment variables unexpanded, as stored in the link. A getter that
  // fails leaves its field at the default.
  if (SUCCEEDED(link->GetPath(buffer, MAX_PATH * 4, nullptr, SLGP_RAWPATH))) s.target = utf8_from_utf16(buffer);
  if (SUCCEEDED(link->GetWorkingDirectory(buffer, MAX_PATH * 4))) s.working_dir = utf8_from_utf16(buffer);
  if (SUCCEEDED(link->GetDescription(buffer, MAX_PATH * 4))) s.description = utf8_from_utf16(buffer);
  if (SUCCEEDED(link->GetArguments(buffer, MAX_PATH * 4))) s.arguments = utf8_from_utf16(buffer);
  if (SUCCEEDED(link->GetIconLocation(buffer, MAX_PATH * 4, &s.icon_index))) s.icon_path = utf8_from_utf16(buffer);
  link->GetHotkey(&s.hotkey);
  link->GetShowCmd(&s.show_command);
  return s;
}

void end_running_app(std::string_view folder) {
  const std::string exe = setup::join_path(folder, setup::APP_EXE);
  setup::signal_quit();
  // Waits up to 400 * 25 ms = 10 s. Both conditions count, since a process can give up the mutex
  // and still run for a while, as the fake app does with --linger-ms.
  for (int i = 0; i < 400; ++i) {
    if (!setup::instance_mutex_exists() && setup::processes_with_image(exe).empty()) return;
    Sleep(25);
  }
  for (const DWORD pid : setup::processes_with_image(exe)) {
    if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
      TerminateProcess(p, 0);
      // TerminateProcess returns before the process is gone, and its executable cannot be deleted
      // until then.
      WaitForSingleObject(p, 5000);
      CloseHandle(p);
    }
  }
}

void remove_product() {
  const setup::UserFolders folders = setup::user_folders();
  setup::delete_uninstall_entry();
  setup::delete_setup_state();
  const auto remove_tree = [](const std::string& path) {
    std::wstring from = utf16_from_utf8(path);
    from.push_back(L'\0');  // SHFileOperationW wants a double NUL
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NO_UI;
    if (exists(path)) SHFileOperationW(&op);
  };
  remove_tree(setup::default_install_dir(folders));
  remove_tree(setup::fight_history_dir(folders));
  DeleteFileW(utf16_from_utf8(setup::start_menu_shortcut_path(folders)).c_str());
  DeleteFileW(utf16_from_utf8(setup::desktop_shortcut_path(folders)).c_str());
}

std::string setup_exe() { return SETUP_EXE_PATH; }
std::string stand_in_app_exe() { return APP_EXE_PATH; }
std::string fake_app_exe() { return FAKE_APP_EXE_PATH; }

}  // namespace testing_support
