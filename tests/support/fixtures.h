// What the engine and end-to-end tests look at: the product's files,
// registry values and shortcuts, read back through the system's own APIs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "install/progress.h"
#include "sys/folders.h"

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

Bytes read_bytes(std::string_view path);
std::string read_text(std::string_view path);
void write_bytes(std::string_view path, std::string_view content);
bool exists(std::string_view path);
void make_folder(std::string_view path);
// Every file and folder below the folder, as relative paths, sorted.
std::vector<std::string> list_tree(std::string_view folder);

struct RegValue {
  DWORD type = REG_NONE;
  std::wstring text;  // REG_SZ data without its terminating NUL
  DWORD number = 0;   // REG_DWORD data
  DWORD size = 0;     // data size in bytes
};
// The names of the product key's values in the order the registry keeps them.
std::vector<std::string> uninstall_value_names();
std::optional<RegValue> uninstall_value(std::string_view name);
void set_uninstall_string(std::string_view name, std::wstring_view value);
bool uninstall_key_exists();

struct Shortcut {
  std::string target, working_dir, description, arguments, icon_path;
  int icon_index = -1;
  WORD hotkey = 0;
  int show_command = 0;
};
std::optional<Shortcut> read_shortcut(std::string_view link_path);

// Asks every running copy of the application to quit and waits until it has
// (a busy machine can take seconds); ends what is left of those started
// from `folder`.
void end_running_app(std::string_view folder);

// Removes the registration, the setup program's own record of the install
// folder, the default install folder, both shortcuts and
// the fight history folder, so each test starts from a machine without the
// product.
void remove_product();

struct Report {
  float progress;
  setup::Msg step;
};
struct RecordingSink final : setup::ProgressSink {
  std::vector<Report> reports;
  void report(float progress, setup::Msg step) override { reports.push_back({progress, step}); }
};

// Paths of the build's executables, as Wine sees them.
std::string setup_exe();
std::string stand_in_app_exe();
std::string fake_app_exe();

}  // namespace testing_support
