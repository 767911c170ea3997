// What an executable says of itself: the strings of its version block (the
// VS_VERSIONINFO resource), read from the block's bytes. Pure; the bytes
// come from any file, so every length in them is checked before it is used.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace setup {

// The value of the string named `key` ("ProductName", say) in the block's
// first string table that has it, in UTF-8; nothing when the block is
// malformed or has no such string.
std::optional<std::string> version_string(std::span<const std::uint8_t> block, std::string_view key);

}  // namespace setup
