// A file's version block, read as data: the file is mapped as an image
// resource, never loaded to run, so any file can be asked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace setup {

// The string `key` of the file's version block ("ProductName"); nothing
// when the file is missing, is no executable, or has no such string.
std::optional<std::string> file_version_string(std::string_view path, std::string_view key);

}  // namespace setup
