// The product's per-user uninstall registration: HKCU\UNINSTALL_KEY. Windows'
// list of installed apps reads it, and so does this program to find where
// (and in which version) the application is installed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

namespace setup {

struct RegistryValue {
  std::string name;
  std::variant<std::string, std::uint32_t> data;  // REG_SZ or REG_DWORD
};

// The eleven values, in the order they are written. The size is in bytes
// (application as inflated plus uninstaller file); the entry holds KiB.
std::vector<RegistryValue> uninstall_entry_values(std::string_view install_dir, std::uint64_t installed_bytes);

// Opens or creates the key and writes the values in order, stopping at the
// first failure (the values before it stay). Fails with
// "HKCU\<key>: <message> (os error <code>)".
Status write_uninstall_entry(const std::vector<RegistryValue>& values);
// Deletes the whole key; a missing key and every failure are ignored.
void delete_uninstall_entry();
// A REG_SZ value of the key, read into a 1024-unit buffer; nothing when the
// key or value is missing, of another type or longer than the buffer.
std::optional<std::string> read_uninstall_value(std::string_view name);

}  // namespace setup
