// The installer window's logic: everything the window knows (SetupApp), its
// four phases, what each screen shows, and what buttons, keys and the folder
// field do. Immediate mode: each frame rebuilds the whole window from
// SetupApp; clicks become queued actions carried out after the frame's
// content is built, in the order their widgets were built.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "install/install.h"
#include "jobs/folder_check.h"
#include "jobs/plan.h"
#include "silent_log.h"
#include "sys/existing_install.h"
#include "sys/running_app.h"
#include "text/text.h"
#include "ui/access/focus.h"
#include "ui/kit/widgets.h"
#include "ui/screens/banner.h"
#include "ui/screens/worker.h"

namespace setup {

inline constexpr double RUNNING_CHECK_INTERVAL = 1.5;  // seconds
// How long /passive shows the Finished screen before it closes the window.
inline constexpr double PASSIVE_FINISHED_SECONDS = 2.0;
// How long /passive shows a failure: a deployment tool that runs it must not
// wait for someone to press Close.
inline constexpr double PASSIVE_FAILURE_SECONDS = 10.0;

enum class UiAction : std::uint8_t { StartWork, PickFolder, CloseRunningApp, LaunchAndClose, CloseWindow };

namespace phase {
struct Form {};
struct Running {
  std::shared_ptr<WorkerState> state;
};
struct Finished {};
struct Failure {
  std::string text;
  bool nothing_installed = false;  // uninstall mode found nothing to remove
};
}  // namespace phase
using Phase = std::variant<phase::Form, phase::Running, phase::Finished, phase::Failure>;

// What the screens call outside themselves; the window's tests replace these.
struct ScreenServices {
  std::function<RunningList(std::string_view install_dir)> find_running_app;
  // Blocks for up to 8 s and then 5 s per process: the window runs it as a job.
  std::function<void(const RunningList&, std::string_view app_path)> close_running_app;
  std::function<void(std::string_view install_dir)> launch_app;
  std::function<Status(WorkerJob)> start_worker;
  std::function<Status(std::shared_ptr<WorkerState>, RedrawHandle, Work)> start_job;
  // The system's folder picker, modal to the window: title, starting folder;
  // nothing on Cancel or failure.
  std::function<std::optional<std::string>(std::string_view title, std::optional<std::string> start)> pick_folder;
  std::function<bool(std::string_view path)> path_exists;
  // A folder that is no symbolic link or junction.
  std::function<bool(std::string_view path)> is_folder;
  // The verdict on a folder named for a first install (jobs/folder_check.h).
  std::function<FolderCheck(std::string_view text)> check_folder;
  RedrawHandle redraw;
};
// The system's services; in uninstall mode only copies of the application
// started from the folder count as running (RunningScope::FolderOnly).
ScreenServices system_services(bool uninstall_mode = false);

// What the screens know of the machine when the window opens, looked up
// before they exist (the window does, in ui/gui.cpp), so that the screens'
// logic makes no system call of its own.
struct MachineFacts {
  std::optional<ExistingInstall> existing;  // the installation an install updates
  // The folder and choices a silent install would take: an update keeps
  // the user's current choice of a desktop shortcut.
  InstallPlan plan;
  std::optional<std::string> uninstall_target;  // the folder an uninstall removes; none: nothing installed
};

// How the window was started.
struct WindowStart {
  bool uninstall_mode = false;
  std::optional<std::string> install_dir;  // /dir=: the folder of a first install
  // /passive: the window without questions. It starts the job of a silent
  // run at once (the application is closed the way a silent install closes
  // it), logs like one, shows Finished for PASSIVE_FINISHED_SECONDS (or until
  // Enter, Escape or a click) and ends with the silent run's exit code.
  bool passive = false;
  bool run = false;                  // /run, passive only: start the application afterwards
  std::shared_ptr<SilentLog> log;    // passive only: the log of /log= (never null then)
};

struct SetupApp {
  PictureTexture hero_texture;
  std::string install_dir_text;
  RunningList running_pids;
  std::optional<ExistingInstall> existing;
  Phase phase = phase::Form{};
  // The job closing the application, while it runs: the form stays as it is,
  // its controls disabled, and the window refuses to close.
  std::shared_ptr<WorkerState> closing_app;
  double last_running_check = -std::numeric_limits<double>::infinity();
  bool uninstall_mode = false;
  bool desktop_shortcut = true;
  bool launch_after_install = true;
  bool delete_user_data = false;
  bool launched = false;
  Lang lang = Lang::En;
  ScreenServices services;
  // The field's text that folder_check was made for: the check looks at the
  // disk, so it runs when the text changes, not every frame.
  std::optional<std::string> checked_text;
  FolderCheck folder_check;
  // /passive: the install's plan as the window starts (the silent install's
  // folder and choices; the job makes its own under the lock), the folder
  // of /dir=, the log, and when the Finished or failure screen first showed.
  bool passive = false;
  InstallPlan plan;
  std::optional<std::string> chosen_dir;
  std::shared_ptr<SilentLog> log;
  double finished_at = -std::numeric_limits<double>::infinity();
  KeyboardFocus focus;
  // What the last frame showed, element by element in reading order: what a
  // screen reader is told, and what the window's tests look at.
  UiElements elements;
  // The screen (the phase's index) the elements were built for: the frame's
  // actions run after them and may already have moved on to the next one
  // (Install pressed), whose elements only the next frame builds.
  std::size_t elements_screen = 0;
};

// What the screens show of the machine, looked up once before their first
// frame: the installation an install would update, the plan a silent run
// would follow, and in uninstall mode the folder to remove.
MachineFacts look_at_machine(const WindowStart& start);

// The window state for the mode, from the machine's facts.
SetupApp create_setup_app(const WindowStart& start, Lang lang, const MachineFacts& facts, ScreenServices services);

// The exit code of the window's run: 0 whatever happened inside, but with
// /passive the job's, as the silent run's: 0 done, 1 failed (or not done),
// 2 nothing to uninstall.
std::uint32_t window_exit_code(const SetupApp& app);

// Builds one frame inside the current ImGui frame and carries out its actions.
void draw_frame(SetupApp& app, FontSet& fonts, const FrameInput& input, WindowRequests& requests);

// The folder where the picker starts: the first of the text, its parent, and
// so on, that `is_folder` says is a folder.
std::optional<std::string> picker_start_folder(std::string_view trimmed_text,
                                               const std::function<bool(std::string_view)>& is_folder);

}  // namespace setup
