/*
 * Builds, writes, reads and deletes the uninstall entry under the current user's registry hive.
 * uninstall_entry_values only assembles data; write_uninstall_entry then stores it through
 * set_value, which picks the registry type from the variant. Write failures carry the key's name,
 * while a failed read is just an absent value.
 */
#include "sys/registry.h"

#include <windows.h>

#include "base/path.h"
#include "base/utf.h"
#include "sys/handles.h"
#include "sys/os_error.h"
#include "sys/product.h"

namespace setup {

namespace {

Status registry_error(LSTATUS code) {
  return path_failure("HKCU\\" + std::string(UNINSTALL_KEY), static_cast<DWORD>(code));
}

LSTATUS set_value(HKEY key, const RegistryValue& value) {
  const std::wstring name = utf16_from_utf8(value.name);
  if (const auto* text = std::get_if<std::string>(&value.data)) {
    const std::wstring data = utf16_from_utf8(*text);
    // The size is in bytes and must include the terminating null: "abc" is stored as (3 + 1) * 2 =
    // 8 bytes.
    return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  }
  const DWORD number = std::get<std::uint32_t>(value.data);
  return RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
}

}  // namespace

std::vector<RegistryValue> uninstall_entry_values(std::string_view install_dir, std::uint64_t installed_bytes) {
  std::string uninstaller = join_path(install_dir, UNINSTALLER_EXE);
  uninstaller.insert(uninstaller.begin(), '"');
  uninstaller.push_back('"');
  // EstimatedSize is rounded down to whole KiB: 10000 bytes give 9.
  return {
      {"DisplayName", std::string(DISPLAY_NAME)},
      {"DisplayVersion", std::string(PAYLOAD_VERSION)},
      {"Publisher", std::string(PUBLISHER)},
      {"DisplayIcon", join_path(install_dir, APP_EXE)},
      {"InstallLocation", std::string(install_dir)},
      {"UninstallString", uninstaller + " /uninstall"},
      {"QuietUninstallString", uninstaller + " /uninstall /S"},
      {"URLInfoAbout", std::string(PRODUCT_URL)},
      {"EstimatedSize", static_cast<std::uint32_t>(installed_bytes / 1024)},
      {"NoModify", std::uint32_t{1}},
      {"NoRepair", std::uint32_t{1}},
  };
}

Status write_uninstall_entry(const std::vector<RegistryValue>& values) {
  UniqueKey key;
  // An existing key is opened as it is, so values in it that are not in the list survive the
  // write.
  const LSTATUS opened = RegCreateKeyExW(HKEY_CURRENT_USER, utf16_from_utf8(UNINSTALL_KEY).c_str(), 0, nullptr,
                                         REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.receive(), nullptr);
  if (opened != ERROR_SUCCESS) return registry_error(opened);
  for (const RegistryValue& value : values) {
    if (const LSTATUS set = set_value(key.get(), value); set != ERROR_SUCCESS) return registry_error(set);
  }
  return Status::success();
}

// Removes subkeys too, which a plain key deletion would refuse.
void delete_uninstall_entry() { RegDeleteTreeW(HKEY_CURRENT_USER, utf16_from_utf8(UNINSTALL_KEY).c_str()); }

std::optional<std::string> read_uninstall_value(std::string_view name) {
  wchar_t buffer[1024] = {};
  // In bytes, not characters: 1024 units are 2048 bytes.
  DWORD size = sizeof buffer;
  const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, utf16_from_utf8(UNINSTALL_KEY).c_str(),
                                      utf16_from_utf8(name).c_str(), RRF_RT_REG_SZ, nullptr, buffer, &size);
  if (status != ERROR_SUCCESS) return std::nullopt;
  // The size returned counts bytes and the terminating null, so the text length is found by
  // scanning instead, never past the buffer.
  std::size_t length = 0;
  while (length < std::size(buffer) && buffer[length] != L'\0') ++length;
  return utf8_from_utf16(std::wstring_view(buffer, length));
}

}  // namespace setup
