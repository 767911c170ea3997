// What the setup program remembers about an installation beyond its
// uninstall registration, in a per-user key of its own
// (HKCU\SETUP_STATE_KEY). Windows' list of installed apps and package
// managers read the uninstall key; this one is read by this program only,
// and an update leaves it alone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace setup {

inline constexpr std::string_view SETUP_STATE_KEY = "Software\\Orvik\\VelmoraDpsMeter.Setup";

// A REG_SZ value of the key; nothing when it or the key is missing.
std::optional<std::string> read_setup_state(std::string_view name);
// Writes a REG_SZ value, creating the key; false when it cannot.
bool write_setup_state(std::string_view name, std::string_view value);
// Deletes the key with its values, and the publisher's key above it when
// that is left empty. Failures are ignored.
void delete_setup_state();

}  // namespace setup
