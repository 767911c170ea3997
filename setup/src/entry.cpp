#include "entry.h"

#include <windows.h>
#include <shellapi.h>

#include "command_line.h"
#include "install/install.h"
#include "install/self_removal.h"
#include "install/transaction_lock.h"
#include "install/uninstall.h"
#include "sys/existing_install.h"
#include "sys/folders.h"
#include "sys/handles.h"
#include "sys/running_app.h"
#include "ui/gui.h"

namespace setup {

std::vector<std::wstring> process_arguments() {
  int count = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
  const UniqueLocalMemory owner(argv);
  std::vector<std::wstring> args;
  for (int i = 0; argv && i < count; ++i) args.emplace_back(argv[i]);
  return args;
}

namespace {

std::uint32_t run_silent_install(bool run) {
  const UserFolders folders = user_folders();
  const auto existing = find_existing_install();
  // An update keeps the user's current choice of a desktop shortcut.
  const InstallRequest request = existing ? InstallRequest{existing->install_dir, desktop_shortcut_exists(folders)}
                                          : InstallRequest{default_install_dir(folders), true};
  wait_for_app_exit(request.install_dir);
  SilentSink sink;
  if (!run_locked([&] { return run_install(request, sink); }).ok()) return EXIT_FAILED;
  if (run) launch_app(request.install_dir);
  return EXIT_OK;
}

std::uint32_t run_silent_uninstall() {
  const auto target = uninstall_target();
  if (!target) return EXIT_NOT_INSTALLED;
  wait_for_app_exit(*target, RunningScope::FolderOnly);
  SilentSink sink;
  // A silent uninstall never deletes the user's settings or fight history.
  return run_locked([&] { return run_uninstall(*target, false, sink); }).ok() ? EXIT_OK : EXIT_FAILED;
}

// The window decides between install and update itself; a failed job shown
// in the window still ends with 0.
std::uint32_t run_window(bool uninstall) { return start_gui(uninstall).ok() ? EXIT_OK : EXIT_FAILED; }

std::uint32_t run_mode(std::span<const std::wstring> args) {
  const CommandLine cmd = parse_command_line(args.empty() ? args : args.subspan(1));
  if (cmd.cleanup_dir) {
    // The uninstaller's temporary copy: nothing else of the program runs.
    run_cleanup(*cmd.cleanup_dir, cmd.wait_pid);
    return EXIT_OK;
  }
  sweep_stale_copies();
  const SetupMode mode = choose_mode(cmd, running_as_uninstaller());
  if (const auto* window = std::get_if<mode::Window>(&mode)) return run_window(window->uninstall);
  if (std::holds_alternative<mode::SilentUninstall>(mode)) return run_silent_uninstall();
  return run_silent_install(std::get<mode::SilentInstall>(mode).run);
}

}  // namespace

std::uint32_t run_setup(std::span<const std::wstring> args) {
  // Nothing may leave the process entry: an exception (out of memory before
  // or after a transaction) is a failure like any other.
  std::uint32_t code = EXIT_FAILED;
  (void)without_exceptions([&] {
    code = run_mode(args);
    return Status::success();
  });
  return code;
}

}  // namespace setup
