#include "entry.h"

#include <windows.h>

#include "base/argv.h"
#include "base/utf.h"
#include "command_line.h"
#include "install/install.h"
#include "install/self_removal.h"
#include "install/transaction_lock.h"
#include "install/uninstall.h"
#include "silent_log.h"
#include "sys/existing_install.h"
#include "sys/folders.h"
#include "sys/handles.h"
#include "sys/product.h"
#include "sys/running_app.h"
#include "ui/gui.h"

namespace setup {

std::vector<std::wstring> process_arguments() {
  // Split here rather than by CommandLineToArgvW: shell32 would load first.
  return split_command_line(std::wstring_view(GetCommandLineW()));
}

namespace {

std::uint32_t run_silent_install(bool run, SilentLog& log) {
  // The payload inflates while the known folders load shell32 (and with it
  // user32 and gdi32, slow to start) and the registry is read.
  PayloadInflatedAhead payload;
  const UserFolders folders = user_folders();
  const auto existing = find_existing_install();
  // An update keeps the user's current choice of a desktop shortcut.
  const InstallRequest request = existing ? InstallRequest{existing->install_dir, desktop_shortcut_exists(folders)}
                                          : InstallRequest{default_install_dir(folders), true};
  log.write({message_text(Msg::Installing, log.lang), " ", request.install_dir});
  wait_for_app_exit(request.install_dir);
  const auto install = [&] { return run_install(request, log, [&] { return payload.take(); }); };
  if (const Status installed = run_locked(install); !installed.ok()) {
    log.write(Msg::Failed, installed.error());
    return log.exit_with(EXIT_FAILED);
  }
  log.write(Msg::InstallFinished, PAYLOAD_VERSION);
  if (run) launch_app(request.install_dir);
  return log.exit_with(EXIT_OK);
}

std::uint32_t run_silent_uninstall(SilentLog& log) {
  const auto target = uninstall_target();
  if (!target) {
    log.write(Msg::NotInstalled);
    return log.exit_with(EXIT_NOT_INSTALLED);
  }
  log.write({message_text(Msg::Uninstalling, log.lang), " ", *target});
  wait_for_app_exit(*target, RunningScope::FolderOnly);
  // A silent uninstall never deletes the user's settings or fight history.
  // One queued behind another uninstall of the same folder finds nothing
  // left: that is "nothing installed", as for a second run after the first.
  bool nothing_left = false;
  const Status removed = run_locked([&] {
    return without_exceptions([&] {
      nothing_left = !anything_to_uninstall(*target);
      return nothing_left ? Status::success() : run_uninstall(*target, false, log);
    });
  });
  if (!removed.ok()) {
    log.write(Msg::Failed, removed.error());
    return log.exit_with(EXIT_FAILED);
  }
  if (nothing_left) {
    log.write(Msg::NotInstalled);
    return log.exit_with(EXIT_NOT_INSTALLED);
  }
  log.write(Msg::UninstallFinished);
  return log.exit_with(EXIT_OK);
}

// The window decides between install and update itself; a failed job shown
// in the window still ends with 0.
std::uint32_t run_window(bool uninstall) { return start_gui(uninstall).ok() ? EXIT_OK : EXIT_FAILED; }

std::uint32_t run_mode(std::span<const std::wstring> args) {
  const CommandLine cmd = parse_command_line(args.empty() ? args : args.subspan(1));
  if (cmd.cleanup_dir) {
    // The uninstaller's temporary copy: nothing else of the program runs.
    run_cleanup({*cmd.cleanup_dir, cmd.wait_pid, cmd.wait_handle, cmd.uninstaller_identity});
    return EXIT_OK;
  }
  sweep_stale_copies();
  const SetupMode mode = choose_mode(cmd, running_as_uninstaller());
  if (const auto* window = std::get_if<mode::Window>(&mode)) return run_window(window->uninstall);
  SilentLog log(cmd.log_path);
  log.write_start();
  if (std::holds_alternative<mode::SilentUninstall>(mode)) return run_silent_uninstall(log);
  return run_silent_install(std::get<mode::SilentInstall>(mode).run, log);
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
