#include "install/install.h"

#include <functional>

#include "base/path.h"
#include "base/unicode.h"
#include "install/folder_ownership.h"
#include "install/payload.h"
#include "sys/files.h"
#include "sys/folders.h"
#include "sys/os_error.h"
#include "sys/product.h"
#include "sys/registry.h"
#include "sys/shortcut.h"

namespace setup {

namespace {

// The sibling's writer: one attempt that creates the file anew.
using SiblingWriter = std::function<Status(const std::string& sibling)>;

Status replace_through_sibling(std::string_view target, const SiblingWriter& write, const Pause& pause) {
  const std::string sibling = with_extension(target, NEW_FILE_EXTENSION);
  // Whatever is at the sibling's name goes first, a leftover of a killed run
  // or a link someone put there: the sibling is then made as a new file, so
  // no write ever goes through a link into another file.
  const auto written = with_retries(
      [&] {
        if (Status gone = delete_own_file(sibling); !gone.ok()) return gone;
        return write(sibling);
      },
      pause);
  if (!written.ok()) {
    (void)delete_own_file(sibling);
    return written;
  }
  const auto moved = with_retries(
      [&] {
        clear_blocking_attributes(target);
        return rename_replacing(sibling, target);
      },
      pause);
  if (!moved.ok()) {
    (void)delete_own_file(sibling);
    return moved;
  }
  return Status::success();
}

Status refuse_relative(std::string_view folder) {
  if (is_absolute_path(folder)) return Status::success();
  return path_failure(folder, ERROR_BAD_PATHNAME);
}

}  // namespace

Status write_replacing(std::string_view target, std::span<const std::uint8_t> bytes, const Pause& pause) {
  return replace_through_sibling(target, [&](const std::string& sibling) { return write_whole_file(sibling, bytes); },
                                 pause);
}

Status copy_replacing(std::string_view target, std::string_view source, const Pause& pause) {
  // A missing source fails at once, with its own path error text as a
  // failed read would; the copy itself is retried with the sibling's writes.
  if (!path_exists(source)) return path_failure(source, ERROR_FILE_NOT_FOUND);
  return replace_through_sibling(target, [&](const std::string& sibling) { return copy_whole_file(source, sibling); },
                                 pause);
}

namespace {

// The uninstaller is a copy of the running setup program, unless the running
// program is that very file (an update started from the uninstaller).
Status copy_uninstaller(const std::string& uninstaller, const Pause& pause) {
  const std::string running = running_exe_path().value_or(std::string());
  if (same_path(running, uninstaller)) return Status::success();
  return copy_replacing(uninstaller, running, pause);
}

// A shell link stores a target it cannot take (one too long, say) as an
// empty or shortened one and still reports success: a shortcut counts as
// made only when its target reads back as the application.
Status create_checked_shortcut(const std::string& link, const InstallRequest& request, const std::string& app) {
  if (Status made = create_shortcut(link, app, request.install_dir, DISPLAY_NAME); !made.ok()) return made;
  const auto target = shortcut_target(link);
  if (target && same_path(*target, app)) return Status::success();
  return path_failure(link, ERROR_BAD_PATHNAME);
}

Status write_shortcuts(const UserFolders& folders, const InstallRequest& request, const std::string& app) {
  (void)create_folder_all(folders.programs);
  if (Status made = create_checked_shortcut(start_menu_shortcut_path(folders), request, app); !made.ok()) {
    return made;
  }
  if (request.desktop_shortcut) return create_checked_shortcut(desktop_shortcut_path(folders), request, app);
  (void)delete_file(desktop_shortcut_path(folders));
  return Status::success();
}

}  // namespace

namespace {

Status install_steps(const InstallRequest& request, ProgressSink& sink, const PayloadSource& inflated_payload,
                     const Pause& pause) {
  const UserFolders folders = user_folders();
  const std::string app = join_path(request.install_dir, APP_EXE);
  const std::string uninstaller = join_path(request.install_dir, UNINSTALLER_EXE);

  if (Status refused = refuse_relative(request.install_dir); !refused.ok()) return refused;
  sink.report(0.05f, Msg::StepCopyingFiles);
  // COM gets ready for the shortcuts while the files are inflated and written.
  std::jthread shortcuts_warm_up = warm_up_shortcuts();
  auto payload = inflated_payload();
  if (!payload.ok()) return payload.status();
  const bool folder_existed = path_exists(request.install_dir);
  if (Status made = with_retries([&] { return create_folder_all(request.install_dir); }, pause); !made.ok()) {
    return made;
  }
  note_install_folder(request.install_dir, folder_existed);
  if (Status written = write_replacing(app, payload.value(), pause); !written.ok()) return written;

  sink.report(0.45f, Msg::StepCopyingFiles);
  if (Status copied = copy_uninstaller(uninstaller, pause); !copied.ok()) return copied;
  const std::uint64_t uninstaller_size = file_size(uninstaller).value_or(0);

  sink.report(0.70f, Msg::StepCreatingShortcuts);
  if (shortcuts_warm_up.joinable()) shortcuts_warm_up.join();
  if (Status linked = write_shortcuts(folders, request, app); !linked.ok()) return linked;

  sink.report(0.90f, Msg::StepRegistering);
  const std::uint64_t installed_bytes = payload.value().size() + uninstaller_size;
  if (Status registered = write_uninstall_entry(uninstall_entry_values(request.install_dir, installed_bytes));
      !registered.ok()) {
    return registered;
  }
  sink.report(1.0f, Msg::StepRegistering);
  return Status::success();
}

}  // namespace

Status run_install(const InstallRequest& request, ProgressSink& sink, const PayloadSource& payload,
                   const Pause& pause) {
  return without_exceptions([&] { return install_steps(request, sink, payload, pause); });
}

}  // namespace setup
