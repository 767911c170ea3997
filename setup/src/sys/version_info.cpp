#include "sys/version_info.h"

#include <windows.h>

#include "base/utf.h"
#include "base/version_block.h"
#include "sys/handles.h"

namespace setup {

std::optional<std::string> file_version_string(std::string_view path, std::string_view key) {
  // As data only: no code of the file runs, no DLL it imports is loaded.
  const LPCWSTR version_type = MAKEINTRESOURCEW(16);  // RT_VERSION
  const UniqueModule file(LoadLibraryExW(utf16_from_utf8(path).c_str(), nullptr,
                                         LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
  if (!file) return std::nullopt;
  const HRSRC found = FindResourceW(file.get(), MAKEINTRESOURCEW(VS_VERSION_INFO), version_type);
  if (!found) return std::nullopt;
  const HGLOBAL loaded = LoadResource(file.get(), found);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes) return std::nullopt;
  const DWORD size = SizeofResource(file.get(), found);
  return version_string(std::span(static_cast<const std::uint8_t*>(bytes), size), key);
}

}  // namespace setup
