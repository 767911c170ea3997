// The screens' services as the window runs them: the system's own.
#include <windows.h>

#include "base/utf.h"
#include "sys/folders.h"
#include "sys/running_app.h"
#include "ui/screens/screens.h"

namespace setup {

namespace {

// A junction or a symbolic link to a folder is no place to start the picker
// in: what it leads to is not where the text says.
bool is_plain_folder(std::string_view path) {
  const DWORD a = GetFileAttributesW(utf16_from_utf8(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace

ScreenServices system_services(bool uninstall_mode) {
  ScreenServices s;
  const RunningScope scope = uninstall_mode ? RunningScope::FolderOnly : RunningScope::AnyCopy;
  s.find_running_app = [scope](std::string_view dir) { return find_running_app(dir, scope); };
  s.close_running_app = [](const RunningList& running, std::string_view app) { close_running_app(running, app); };
  s.launch_app = launch_app;
  s.start_worker = [](WorkerJob job) { return start_worker(std::move(job)); };
  s.start_job = start_job;
  s.pick_folder = [](std::string_view, std::optional<std::string>) { return std::optional<std::string>(); };
  s.path_exists = path_exists;
  s.is_folder = is_plain_folder;
  s.check_folder = check_install_folder;
  return s;
}

MachineFacts look_at_machine(const WindowStart& start) {
  MachineFacts facts;
  facts.existing = find_existing_install();
  facts.plan = plan_install(facts.existing, user_folders(), start.install_dir);
  if (start.uninstall_mode) facts.uninstall_target = uninstall_target();
  return facts;
}

}  // namespace setup
