// A watch on a folder tree for the names created in it, through the file
// system's own change reports: a file that exists only for a moment (written,
// then renamed away) still leaves its trace, where polling may miss it on a
// busy machine.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sys/handles.h"

namespace testing_support {

class CreatedNames {
 public:
  // Watches the folder and everything below it from now on; a folder that
  // cannot be opened is watched by nothing, and saw() answers false.
  explicit CreatedNames(const std::string& folder);
  ~CreatedNames();
  CreatedNames(const CreatedNames&) = delete;
  CreatedNames& operator=(const CreatedNames&) = delete;

  // Whether the path was created (or renamed into place) since the watch
  // began; reports still on their way are waited for a little. After more
  // reports than the buffer held, anything may have been created: true.
  bool saw(const std::string& path);

 private:
  void arm();
  void collect();
  bool seen(const std::string& path) const;

  setup::UniqueHandle dir_;
  setup::UniqueHandle event_;
  std::string folder_;
  OVERLAPPED overlapped_{};
  alignas(DWORD) std::uint8_t buffer_[64 * 1024];
  bool armed_ = false;
  bool overflowed_ = false;
  std::vector<std::string> created_;
};

// The nearest folder of the path's own that exists: where a watch for its
// creation can begin.
std::string nearest_existing_folder(std::string_view path);

}  // namespace testing_support
