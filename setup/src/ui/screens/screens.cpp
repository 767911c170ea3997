#include "ui/screens/screens.h"

#include <imgui.h>

#include "base/path.h"
#include "base/unicode.h"
#include "command_line.h"
#include "sys/product.h"

namespace setup {

namespace {

std::string trimmed(const SetupApp& app) { return std::string(trim_white_space(app.install_dir_text)); }

// Why the field's folder cannot take the install; None when it can. The
// folder an update stays in is the installed one, whatever the rules say of
// it now (an older version may have put it where they no longer allow).
FolderIssue folder_issue(SetupApp& app) {
  if (app.uninstall_mode) return FolderIssue::None;
  const std::string folder = trimmed(app);
  if (app.existing && same_path(folder, app.existing->install_dir)) return FolderIssue::None;
  if (app.checked_text != folder) {
    app.folder_check = app.services.check_folder(folder);
    app.checked_text = folder;
  }
  return app.folder_check.issue;
}

bool folder_usable(SetupApp& app) { return folder_issue(app) == FolderIssue::None; }

std::string_view text(const SetupApp& app, Msg msg) { return message_text(msg, app.lang); }

template <class P>
bool in(const SetupApp& app) {
  return std::holds_alternative<P>(app.phase);
}

// A job runs (an install or uninstall, or the close of the application): the
// window refuses to close and shows no close button.
bool busy(const SetupApp& app) { return in<phase::Running>(app) || app.closing_app; }

void check_again_at_once(SetupApp& app) { app.last_running_check = -std::numeric_limits<double>::infinity(); }

// Step 1 of a frame: a finished job ends the progress phase.
void take_worker_outcome(SetupApp& app) {
  auto* running = std::get_if<phase::Running>(&app.phase);
  if (!running) return;
  std::optional<Status> outcome = take_outcome(*running->state);
  if (!outcome) return;
  if (outcome->ok()) {
    const JobDone done = job_done(*running->state);
    if (done.nothing_left) {
      app.phase = phase::Failure{std::string(text(app, Msg::NotInstalled)), true};
      return;
    }
    // The job decided under the lock where it installed: the Finished
    // screen and the launch name that folder.
    if (!done.install_dir.empty()) app.install_dir_text = done.install_dir;
    if (!app.uninstall_mode && app.launch_after_install && !trimmed(app).empty()) {
      app.services.launch_app(trimmed(app));
      app.launched = true;
    }
    app.phase = phase::Finished{};
  } else {
    app.phase = phase::Failure{format_message(Msg::Failed, app.lang, outcome->error())};
  }
}

// The close job has ended: the next check shows whether a copy still runs.
void take_closing_outcome(SetupApp& app) {
  if (!app.closing_app || !take_outcome(*app.closing_app)) return;
  app.closing_app.reset();
  app.running_pids.clear();
  check_again_at_once(app);
}

// Step 2: while the form is shown, look for a running copy every 1.5 s; not
// while the close job runs, whose end forces a check. Every frame asks to be
// woken for the next look, not only the frame that looked: a frame asks for
// one wake-up, its earliest, so a nearer one asked in the same frame (a
// tooltip's) would otherwise be the last the watch ever got.
void watch_running_app(SetupApp& app, const FrameInput& input, WindowRequests& requests) {
  if (!in<phase::Form>(app) || app.closing_app) return;
  const double since = input.now - app.last_running_check;
  if (since < RUNNING_CHECK_INTERVAL) {
    requests.redraw_in(RUNNING_CHECK_INTERVAL - since);
    return;
  }
  app.last_running_check = input.now;
  if (folder_usable(app)) {
    app.running_pids = app.services.find_running_app(trimmed(app));
  } else {
    app.running_pids.clear();
  }
  requests.redraw_in(RUNNING_CHECK_INTERVAL);
}

void form_install_body(SetupApp& app, Ui& ui, std::vector<UiAction>& actions) {
  if (app.existing) {
    label(ui, format_message(Msg::HeadingUpdate, app.lang, PAYLOAD_VERSION), text_style::screen_heading());
  } else {
    label(ui, text(app, Msg::HeadingInstall), text_style::screen_heading());
  }
  space(6);
  label(ui, text(app, Msg::Intro), text_style::dim());
  if (app.existing && !app.existing->version.empty()) {
    space(4);
    label(ui, format_message(Msg::InstalledVersionNote, app.lang, app.existing->version), text_style::note());
  }
  space(22);
  label(ui, text(app, Msg::InstallFolder), text_style::caption());
  space(2);
  const FolderIssue issue = folder_issue(app);
  const FolderRowResult row = folder_row(ui, text(app, Msg::InstallFolder), text(app, Msg::Browse),
                                         app.install_dir_text, issue == FolderIssue::None);
  if (row.browse_clicked) actions.push_back(UiAction::PickFolder);
  if (row.edited) check_again_at_once(app);
  if (issue != FolderIssue::None) {
    // Why, under the field and in the field's description for a reader.
    const std::string_view why = text(app, folder_issue_message(issue));
    for (auto e = app.elements.rbegin(); e != app.elements.rend(); ++e) {
      if (e->role == ElementRole::Field) {
        e->description = why;
        break;
      }
    }
    space(1);
    label(ui, why, text_style::warning());
    space(9);
  } else {
    space(16);
  }
  checkbox(ui, text(app, Msg::DesktopShortcut), &app.desktop_shortcut);
  space(2);
  checkbox(ui, text(app, Msg::LaunchAfterInstall), &app.launch_after_install);
}

void form_uninstall_body(SetupApp& app, Ui& ui) {
  label(ui, text(app, Msg::UninstallConfirm), text_style::screen_heading());
  space(10);
  label(ui, text(app, Msg::UninstallFrom), text_style::dim());
  label(ui, app.install_dir_text, text_style::plain());
  space(20);
  checkbox(ui, text(app, Msg::DeleteUserData), &app.delete_user_data);
}

void form_body(SetupApp& app, Ui& ui, std::vector<UiAction>& actions) {
  if (app.uninstall_mode) {
    form_uninstall_body(app, ui);
  } else {
    form_install_body(app, ui, actions);
  }
  if (!app.running_pids.empty()) {
    space(14);
    if (running_app_box(ui, text(app, Msg::AppRunning), text(app, Msg::CloseProgram))) {
      actions.push_back(UiAction::CloseRunningApp);
    }
  }
}

void running_body(SetupApp& app, Ui& ui, const phase::Running& running) {
  float progress = 0;
  Msg step = Msg::StepCopyingFiles;
  {
    const std::lock_guard<std::mutex> guard(running.state->lock);
    progress = running.state->progress;
    step = running.state->step;
  }
  const std::string_view heading = text(app, app.uninstall_mode ? Msg::Uninstalling : Msg::Installing);
  label(ui, heading, text_style::screen_heading());
  space(40);
  // Uninstalling has one step, which the heading already says.
  progress_bar(ui, heading, progress, app.uninstall_mode ? std::string_view() : text(app, step));
  space(10);
  label(ui, app.uninstall_mode ? std::string_view(app.install_dir_text) : text(app, step), text_style::status());
}

void finished_body(SetupApp& app, Ui& ui) {
  status_icon(true);
  space(14);
  label(ui, text(app, Msg::Done), text_style::screen_heading());
  space(6);
  if (app.uninstall_mode) {
    announcement(ui, text(app, Msg::UninstallFinished), text_style::result());
  } else {
    announcement(ui, format_message(Msg::InstallFinished, app.lang, PAYLOAD_VERSION), text_style::result());
    space(4);
    label(ui, trimmed(app), text_style::caption());
  }
}

void failure_body(SetupApp&, Ui& ui, const phase::Failure& failure) {
  status_icon(false);
  space(14);
  announcement(ui, failure.text, text_style::result());
}

// Step 7: the buttons of the phase, and what Enter and Escape do. Enter
// presses the button that has the keyboard focus (the widgets do that), or
// else the enabled primary button, once.
void button_row(SetupApp& app, Ui& ui, bool escape, std::vector<UiAction>& actions) {
  ButtonRow row(ui);
  std::optional<UiAction> enter_action;
  const auto primary = [&](Msg label_msg, bool enabled, UiAction action) {
    if (row.primary(text(app, label_msg), enabled)) {
      actions.push_back(action);
    } else if (enabled) {
      enter_action = action;
    }
  };
  const auto secondary_closes = [&](Msg label_msg) {
    const bool clicked = row.secondary(text(app, label_msg));
    if (clicked || escape) actions.push_back(UiAction::CloseWindow);
  };
  if (in<phase::Form>(app)) {
    const Msg label_msg = app.uninstall_mode ? Msg::UninstallButton
                          : app.existing     ? Msg::UpdateButton
                                             : Msg::InstallButton;
    primary(label_msg, folder_usable(app) && app.running_pids.empty(), UiAction::StartWork);
    secondary_closes(Msg::Cancel);
  } else if (in<phase::Finished>(app)) {
    if (!app.uninstall_mode && !app.launched && !app.passive) {
      primary(Msg::Launch, true, UiAction::LaunchAndClose);
      secondary_closes(Msg::Done);
    } else {
      primary(Msg::Done, true, UiAction::CloseWindow);
      if (app.passive && escape) actions.push_back(UiAction::CloseWindow);
    }
  } else if (in<phase::Failure>(app)) {
    primary(Msg::Close, true, UiAction::CloseWindow);
    if (app.passive && escape) actions.push_back(UiAction::CloseWindow);
  }
  if (ui.enter && !ui.enter_taken && enter_action) actions.push_back(*enter_action);
}

void start_work(SetupApp& app) {
  const std::string folder = trimmed(app);
  if (!folder_usable(app)) return;
  app.running_pids = app.services.find_running_app(folder);
  if (!app.running_pids.empty()) return;
  auto state = std::make_shared<WorkerState>();
  state->step = app.uninstall_mode ? Msg::Uninstalling : Msg::StepCopyingFiles;
  WorkerJob job{folder,   app.uninstall_mode,    app.delete_user_data, app.desktop_shortcut,
                state,    app.services.redraw, app.lang};
  const Status started = app.services.start_worker(std::move(job));
  if (!started.ok()) {
    // No thread, no job: say so the way a failed job would.
    app.phase = phase::Failure{format_message(Msg::Failed, app.lang, started.error())};
    return;
  }
  app.phase = phase::Running{std::move(state)};
}

// The job of a silent run, with the window's progress beside the log.
Work unattended_work(const SetupApp& app, std::shared_ptr<WorkerState> state) {
  JobAsk ask = UninstallAsk{app.install_dir_text, false};
  if (!app.uninstall_mode) ask = InstallAsk{app.chosen_dir, std::nullopt};
  return [ask = std::move(ask), state = std::move(state), log = app.log, lang = app.lang](ProgressSink& window) {
    BothSinks both(window, *log);
    return run_reported_job(ask, *state, both, *log, lang);
  };
}

void start_unattended(SetupApp& app) {
  auto state = std::make_shared<WorkerState>();
  state->step = app.uninstall_mode ? Msg::Uninstalling : Msg::StepCopyingFiles;
  const Status started = app.services.start_job(state, app.services.redraw, unattended_work(app, state));
  if (!started.ok()) {
    app.log->write(Msg::Failed, started.error());
    app.phase = phase::Failure{format_message(Msg::Failed, app.lang, started.error())};
    return;
  }
  app.phase = phase::Running{std::move(state)};
}

// /passive: the job starts with the first frame; the Finished screen closes
// the window by itself after a while, or at a click anywhere, and a failure
// after a longer while, so that whatever runs /passive gets its exit code.
void run_passive(SetupApp& app, const FrameInput& input, WindowRequests& requests) {
  if (!app.passive) return;
  if (in<phase::Form>(app)) start_unattended(app);
  const bool finished = in<phase::Finished>(app);
  if (!finished && !in<phase::Failure>(app)) return;
  if (app.finished_at == -std::numeric_limits<double>::infinity()) app.finished_at = input.now;
  const double shown_for = finished ? PASSIVE_FINISHED_SECONDS : PASSIVE_FAILURE_SECONDS;
  const double left = shown_for - (input.now - app.finished_at);
  if (left <= 0 || (finished && ImGui::IsMouseClicked(ImGuiMouseButton_Left))) {
    requests.close = true;
  } else {
    requests.redraw_in(left);
  }
}

void pick_folder(SetupApp& app) {
  const std::string folder = trimmed(app);
  const auto chosen = app.services.pick_folder(text(app, Msg::InstallFolder), picker_start_folder(folder, app.services.is_folder));
  if (!chosen) return;
  const bool holds_app = app.services.path_exists(join_path(*chosen, APP_EXE));
  app.install_dir_text = install_dir_for_choice(*chosen, holds_app);
  check_again_at_once(app);
}

// Closing the application waits for it, up to 8 s and then 5 s for each
// process it ends: a job, so that the window keeps drawing and answering
// meanwhile instead of queueing the user's clicks for afterwards.
void start_closing_app(SetupApp& app, WindowRequests& requests) {
  auto state = std::make_shared<WorkerState>();
  const auto close = [service = app.services.close_running_app, running = app.running_pids,
                      app_path = join_path(trimmed(app), APP_EXE)] { service(running, app_path); };
  const Status started = app.services.start_job(state, app.services.redraw, [close](ProgressSink&) {
    close();
    return Status::success();
  });
  if (!started.ok()) {
    // No thread for it: wait on this one after all.
    close();
    const std::lock_guard<std::mutex> guard(state->lock);
    state->outcome = Status::success();
    requests.redraw_in(0);
  }
  app.closing_app = std::move(state);
}

void carry_out(SetupApp& app, UiAction action, WindowRequests& requests) {
  switch (action) {
    case UiAction::StartWork:
      start_work(app);
      break;
    case UiAction::PickFolder:
      pick_folder(app);
      break;
    case UiAction::CloseRunningApp:
      start_closing_app(app, requests);
      break;
    case UiAction::LaunchAndClose:
      if (folder_usable(app)) app.services.launch_app(trimmed(app));
      requests.close = true;
      break;
    case UiAction::CloseWindow:
      requests.close = true;
      break;
  }
}

}  // namespace

std::optional<std::string> picker_start_folder(std::string_view trimmed_text,
                                               const std::function<bool(std::string_view)>& is_folder) {
  std::optional<std::string> candidate;
  if (!trimmed_text.empty()) candidate = std::string(trimmed_text);
  while (candidate) {
    if (is_folder(*candidate)) return candidate;
    const auto parent = parent_folder(without_trailing_separators(*candidate));
    if (!parent || *parent == *candidate) return std::nullopt;
    candidate = std::string(*parent);
  }
  return std::nullopt;
}

SetupApp create_setup_app(const WindowStart& start, Lang lang, const MachineFacts& facts, ScreenServices services) {
  SetupApp app;
  app.uninstall_mode = start.uninstall_mode;
  app.lang = lang;
  app.services = std::move(services);
  app.existing = facts.existing;
  app.plan = facts.plan;
  if (!app.uninstall_mode) {
    app.install_dir_text = app.plan.request.install_dir;
  } else if (facts.uninstall_target) {
    app.install_dir_text = *facts.uninstall_target;
  } else {
    app.phase = phase::Failure{std::string(message_text(Msg::NotInstalled, lang)), true};
  }
  app.desktop_shortcut = app.plan.request.desktop_shortcut;
  app.chosen_dir = start.install_dir;
  if (start.passive) {
    app.passive = true;
    app.launch_after_install = start.run;
    app.log = start.log ? start.log : std::make_shared<SilentLog>(std::nullopt);
    if (in<phase::Failure>(app)) app.log->write(Msg::NotInstalled);
  }
  return app;
}

std::uint32_t window_exit_code(const SetupApp& app) {
  if (!app.passive || in<phase::Finished>(app)) return EXIT_OK;
  const auto* failure = std::get_if<phase::Failure>(&app.phase);
  return failure && failure->nothing_installed ? EXIT_NOT_INSTALLED : EXIT_FAILED;
}

void draw_frame(SetupApp& app, FontSet& fonts, const FrameInput& input, WindowRequests& requests) {
  take_worker_outcome(app);
  take_closing_outcome(app);
  run_passive(app, input, requests);
  watch_running_app(app, input, requests);
  if (busy(app) && input.close_requested) requests.refuse_close = true;

  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(input.window_size);
  // No padding: the panel and the banner reach the window's edges.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin("setup", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGui::PopStyleVar();
  // While the application is closed the form stays as it is, but nothing on
  // it reacts, neither now nor once the wait is over.
  const bool closing = app.closing_app != nullptr;
  app.elements.clear();
  Ui ui{fonts, requests, content_column(input.window_size), &app.elements, &input.commands};
  ui.enter = !closing && input.enter_presses > 0;
  ui.focus_stops = &app.focus.building;
  ui.caret_blink_ms = input.caret_blink_ms;
  ui.window_focused = input.window_focused;
  // Assistive technology moves the focus the way the keyboard does, at the
  // end of this frame; the next frame shows it (and lets a focused field take
  // the keys).
  for (const ElementCommand& c : input.commands) {
    if (c.kind == ElementCommandKind::Focus) request_focus(app.focus, c.id);
  }
  if (!input.commands.empty()) requests.redraw_in(0);
  std::vector<UiAction> actions;

  paint_background_and_banner(ui, app.hero_texture, input.window_size);
  ImGui::SetCursorScreenPos(ui.column.min);
  ImGui::BeginGroup();  // keeps every line at the column's left edge
  ImGui::PushTextWrapPos(ui.column.max.x);
  const bool show_close = !busy(app);
  if (title_strip(ui, text(app, app.uninstall_mode ? Msg::TitleUninstall : Msg::TitleSetup), show_close,
                  text(app, Msg::Close))) {
    actions.push_back(UiAction::CloseWindow);
  }
  space(8);
  separator_line(ui);
  space(26);
  ImGui::BeginDisabled(closing);
  if (in<phase::Form>(app)) form_body(app, ui, actions);
  ImGui::EndDisabled();
  if (const auto* running = std::get_if<phase::Running>(&app.phase)) running_body(app, ui, *running);
  if (in<phase::Finished>(app)) finished_body(app, ui);
  if (const auto* failure = std::get_if<phase::Failure>(&app.phase)) failure_body(app, ui, *failure);

  ImGui::PopTextWrapPos();
  ImGui::EndGroup();
  ImGui::BeginDisabled(closing);
  button_row(app, ui, !closing && input.escape_presses > 0, actions);
  ImGui::EndDisabled();
  // The focus may move only now, after the controls were built (onto a new
  // screen's primary button, say): the elements are told where it ends up,
  // so a screen reader hears of it with this frame, and the next frame, at
  // once, draws it there; the worker's last wake-up may bring no other.
  if (end_focus_frame(app.focus, app.phase.index(), input.tab_steps)) requests.redraw_in(0);
  // A window in the background has no focused control, as a native one has
  // none: getting the keyboard focus back tells the focus again.
  mark_focus(app.elements, input.window_focused ? focused_control() : 0);
  app.elements_screen = app.phase.index();
  ImGui::End();

  for (const UiAction action : actions) carry_out(app, action, requests);
  // A shutdown would end the job halfway through its transaction: the window
  // holds the session while it runs, from the frame that starts it.
  if (in<phase::Running>(app)) {
    requests.shutdown_reason = text(app, app.uninstall_mode ? Msg::Uninstalling : Msg::Installing);
  }
}

}  // namespace setup
