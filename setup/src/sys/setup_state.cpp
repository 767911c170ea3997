#include "sys/setup_state.h"

#include <windows.h>

#include <vector>

#include "base/utf.h"
#include "sys/handles.h"

namespace setup {

std::optional<std::string> read_setup_state(std::string_view name) {
  const std::wstring key = utf16_from_utf8(SETUP_STATE_KEY), value = utf16_from_utf8(name);
  DWORD size = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value.c_str(), RRF_RT_REG_SZ, nullptr, nullptr, &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  std::vector<wchar_t> buffer(size / sizeof(wchar_t) + 1);
  size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value.c_str(), RRF_RT_REG_SZ, nullptr, buffer.data(), &size) !=
      ERROR_SUCCESS) {
    return std::nullopt;
  }
  return utf8_from_utf16(buffer.data());
}

bool write_setup_state(std::string_view name, std::string_view value) {
  UniqueKey key;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, utf16_from_utf8(SETUP_STATE_KEY).c_str(), 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, key.receive(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const std::wstring data = utf16_from_utf8(value);
  return RegSetValueExW(key.get(), utf16_from_utf8(name).c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(data.c_str()),
                        static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

namespace {

bool is_empty_key(const wchar_t* path) {
  UniqueKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE, key.receive()) != ERROR_SUCCESS) return false;
  DWORD subkeys = 0, values = 0;
  return RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                          nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
         subkeys == 0 && values == 0;
}

}  // namespace

void delete_setup_state() {
  RegDeleteTreeW(HKEY_CURRENT_USER, utf16_from_utf8(SETUP_STATE_KEY).c_str());
  RegDeleteKeyW(HKEY_CURRENT_USER, utf16_from_utf8(SETUP_STATE_KEY).c_str());
  // The publisher's key was made with it when nothing else of the
  // publisher's keeps anything there.
  const wchar_t* publisher = L"Software\\Orvik";
  if (is_empty_key(publisher)) RegDeleteKeyW(HKEY_CURRENT_USER, publisher);
}

}  // namespace setup
