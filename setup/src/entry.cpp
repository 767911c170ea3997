#include "entry.h"

#include <windows.h>

#include "base/argv.h"
#include "command_line.h"
#include "install/payload.h"
#include "install/self_removal.h"
#include "jobs/job.h"
#include "silent_log.h"
#include "sys/existing_install.h"
#include "sys/folders.h"
#include "sys/running_app.h"
#include "ui/gui.h"

namespace setup {

std::vector<std::wstring> process_arguments() {
  // Split here rather than by CommandLineToArgvW: shell32 would load first.
  return split_command_line(std::wstring_view(GetCommandLineW()));
}

namespace {

std::uint32_t run_silent_install(const CommandLine& cmd, SilentLog& log) {
  // The payload inflates while the job looks up the folders (which loads
  // shell32, and with it user32 and gdi32, slow to start) and the registry.
  PayloadInflatedAhead payload;
  const Expected<JobDone> done =
      run_job(InstallAsk{cmd.install_dir, std::nullopt}, log, log, log.lang, [&] { return payload.take(); });
  if (!done.ok()) return log.exit_with(EXIT_FAILED);
  if (cmd.run) launch_app(done.value().install_dir);
  return log.exit_with(EXIT_OK);
}

std::uint32_t run_silent_uninstall(SilentLog& log) {
  const auto target = uninstall_target();
  if (!target) {
    log.write(Msg::NotInstalled);
    return log.exit_with(EXIT_NOT_INSTALLED);
  }
  // Without questions the user's settings and fight history always stay.
  const Expected<JobDone> done = run_job(UninstallAsk{*target, false}, log, log, log.lang);
  if (!done.ok()) return log.exit_with(EXIT_FAILED);
  return log.exit_with(done.value().nothing_left ? EXIT_NOT_INSTALLED : EXIT_OK);
}

// The window decides between install and update itself; a failed job shown
// in the window still ends with 0. With /passive the window runs the job of
// a silent run, logs like one and ends with its exit code.
std::uint32_t run_window(const CommandLine& cmd, const mode::Window& window) {
  WindowStart start{window.uninstall, cmd.install_dir, window.passive, cmd.run, nullptr};
  if (!window.passive) {
    const Expected<std::uint32_t> ended = start_gui(start);
    return ended.ok() ? ended.value() : EXIT_FAILED;
  }
  start.log = std::make_shared<SilentLog>(cmd.log_path);
  start.log->write_start();
  const Expected<std::uint32_t> ended = start_gui(start);
  if (!ended.ok()) start.log->write({"the window cannot open: ", ended.error()});
  return start.log->exit_with(ended.ok() ? ended.value() : EXIT_FAILED);
}

std::uint32_t run_mode(std::span<const std::wstring> args) {
  const CommandLine cmd = parse_command_line(args.empty() ? args : args.subspan(1));
  if (cmd.cleanup_dir) {
    // The uninstaller's temporary copy: nothing else of the program runs.
    run_cleanup({*cmd.cleanup_dir, cmd.wait_pid, cmd.wait_handle, cmd.uninstaller_identity});
    return EXIT_OK;
  }
  sweep_stale_copies();
  const SetupMode mode = choose_mode(cmd, running_as_uninstaller());
  if (const auto* window = std::get_if<mode::Window>(&mode)) return run_window(cmd, *window);
  SilentLog log(cmd.log_path);
  log.write_start();
  if (std::holds_alternative<mode::SilentUninstall>(mode)) return run_silent_uninstall(log);
  return run_silent_install(cmd, log);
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
