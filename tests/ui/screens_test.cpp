// The installer window's logic, driven frame by frame on a headless ImGui
// context with synthetic input: the same frame function the window runs,
// with the system services replaced by recorders.
#include "ui/screens/screens.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <map>

#include "base/path.h"
#include "base/utf.h"
#include "support/fixtures.h"
#include "sys/product.h"
#include "ui/kit/fonts.h"
#include "ui/shell/frame_pacing.h"
#include "ui/kit/theme.h"

namespace setup {
namespace {

using namespace testing_support;

struct Rect {
  ImVec2 min, max;
  ImVec2 centre() const { return ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2); }
};

class ScreensTest : public testing::Test {
 protected:
  void SetUp() override {
    remove_product();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(860, 520);
    theme::apply_style(ImGui::GetStyle());
  }
  void TearDown() override {
    ImGui::DestroyContext();
    remove_product();
  }

  // The window state as the window creates it, with recording services.
  void open(bool uninstall_mode, Lang lang = Lang::En) {
    fonts = load_font_set(lang);
    ScreenServices s;
    s.find_running_app = [this](std::string_view dir) {
      log.push_back("find " + std::string(dir));
      return running;
    };
    s.close_running_app = [this](const RunningList& list, std::string_view app_path) {
      log.push_back("close " + std::to_string(list.size()) + " " + std::string(app_path));
      running.clear();
    };
    s.launch_app = [this](std::string_view dir) { log.push_back("launch " + std::string(dir)); };
    s.start_job = [this](std::shared_ptr<WorkerState> state, RedrawHandle, Work work) {
      log.push_back("job");
      if (!worker_starts) return Status::failure("Resource temporarily unavailable");
      background.push_back({std::move(state), std::move(work)});
      return Status::success();
    };
    s.start_worker = [this](WorkerJob job) {
      log.push_back("start " + job.install_dir);
      if (!worker_starts) return Status::failure("Resource temporarily unavailable");
      jobs.push_back(std::move(job));
      return Status::success();
    };
    s.pick_folder = [this](std::string_view title, std::optional<std::string> start) {
      log.push_back("pick " + std::string(title) + " from " + start.value_or("(none)"));
      return picked;
    };
    s.path_exists = [this](std::string_view path) { return std::string(path) == existing_path; };
    s.redraw = [] {};
    window_start.uninstall_mode = uninstall_mode;
    app = create_setup_app(window_start, lang, std::move(s));
  }

  // One frame at the given time, with the mouse where it is.
  WindowRequests frame(FrameInput input = {}) {
    if (fonts.needs_rebuild) {
      build_fonts(fonts, *ImGui::GetIO().Fonts, 1.0f);
      unsigned char* pixels = nullptr;
      int w = 0, h = 0;
      ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = frame_seconds;
    now += 0.02;
    input.now = input.now > 0 ? input.now : now;
    items.clear();
    ImGui::NewFrame();
    WindowRequests requests;
    draw_frame(app, fonts, input, requests);
    ImGui::Render();
    note_items();
    return requests;
  }

  // The frame's elements by their names (the drag areas are named by their
  // ImGui ids); the close button and the folder field by their ids too, as
  // their shown names are other elements' as well.
  void note_items() {
    ImGuiWindow* window = ImGui::FindWindowByName("setup");
    std::map<ImGuiID, std::string> by_id;
    by_id[window->GetID("close")] = "close";
    by_id[window->GetID("##install-folder")] = "install-folder";
    for (const UiElement& e : app.elements) {
      const auto known = by_id.find(e.id);
      items.emplace(known != by_id.end() && e.id != 0 ? known->second : e.name, Rect{e.min, e.max});
    }
  }

  const UiElement* element(std::string_view name) const {
    for (const UiElement& e : app.elements) {
      if (e.name == name) return &e;
    }
    return nullptr;
  }

  WindowRequests key(bool enter, bool escape = false) {
    FrameInput input;
    input.enter_presses = enter ? 1 : 0;
    input.escape_presses = escape ? 1 : 0;
    return frame(input);
  }

  // Moves the pointer onto the item and presses; the button goes up in the
  // caller's next frame, which is where the click counts.
  void press(const std::string& label) {
    frame();
    EXPECT_TRUE(items.count(label)) << "no item " << label;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = items[label].centre();
    frame();
    io.MouseDown[0] = true;
    frame();
    io.MouseDown[0] = false;
  }

  // A click on the item; returns the requests of the release frame.
  WindowRequests click(const std::string& label) {
    press(label);
    return frame();
  }

  bool shown(const std::string& label) {
    frame();
    return items.count(label) > 0;
  }

  // The background job (closing the application) does its work and ends.
  void finish_background_job() {
    ASSERT_FALSE(background.empty());
    RecordingSink sink;
    Status result = background.back().work(sink);
    const std::lock_guard<std::mutex> guard(background.back().state->lock);
    background.back().state->outcome = std::move(result);
  }

  std::ptrdiff_t count(std::string_view prefix) const {
    return std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  }

  void finish_job(Status outcome) {
    ASSERT_FALSE(jobs.empty());
    const std::lock_guard<std::mutex> guard(jobs.back().state->lock);
    jobs.back().state->outcome = std::move(outcome);
  }

  FontSet fonts;
  WindowStart window_start;  // how the window is started: /dir= and /passive
  SetupApp app;
  std::map<std::string, Rect> items;
  std::vector<std::string> log;
  std::vector<WorkerJob> jobs;
  struct BackgroundJob {
    std::shared_ptr<WorkerState> state;
    Work work;
  };
  std::vector<BackgroundJob> background;
  RunningList running;
  std::optional<std::string> picked;
  std::string existing_path;
  bool worker_starts = true;
  double now = 10.0;
  float frame_seconds = 1.0f / 60.0f;  // ImGui's time from one frame to the next
  const std::string default_dir = default_install_dir(user_folders());
};

TEST_F(ScreensTest, FreshInstallStartsOnTheFormWithTheDefaults) {
  open(false);
  EXPECT_TRUE(std::holds_alternative<phase::Form>(app.phase));
  EXPECT_EQ(app.install_dir_text, default_dir);
  EXPECT_TRUE(app.desktop_shortcut);
  EXPECT_TRUE(app.launch_after_install);
  EXPECT_FALSE(app.delete_user_data);
  EXPECT_FALSE(app.existing);
  frame();
  EXPECT_TRUE(items.count("Install"));
  EXPECT_TRUE(items.count("Cancel"));
  EXPECT_TRUE(items.count("close"));
  EXPECT_FALSE(items.count("Close the program"));
}

TEST_F(ScreensTest, UpdateOffersTheInstalledFolderAndKeepsTheShortcutChoice) {
  const std::string dir = join_path(user_folders().local_app_data, "Meter Here");
  make_folder(dir);
  write_bytes(join_path(dir, APP_EXE), "MZ");
  set_uninstall_string("InstallLocation", utf16_from_utf8(dir));
  set_uninstall_string("DisplayVersion", L"2.8.0");
  open(false);
  EXPECT_EQ(app.install_dir_text, dir);
  EXPECT_FALSE(app.desktop_shortcut) << "no desktop shortcut now, so none after the update";
  frame();
  EXPECT_TRUE(items.count("Update"));
  EXPECT_FALSE(items.count("Install"));
}

// The screens' texts as the window draws them, read back from the frame's
// elements: the update heading carries the payload's version, the note the
// registered one (and is left out when none is registered), and the progress
// screen's status line follows the job's step.
TEST_F(ScreensTest, TextsShowTheVersionsAndTheStep) {
  const std::string dir = join_path(user_folders().local_app_data, "Meter Here");
  make_folder(dir);
  write_bytes(join_path(dir, APP_EXE), "MZ");
  set_uninstall_string("InstallLocation", utf16_from_utf8(dir));
  const auto texts = [this] {  // the content column's, not the banner's
    std::vector<std::string> shown;
    for (const UiElement& e : app.elements) {
      if (e.role == ElementRole::Text && e.min.x >= content_column(ImVec2(860, 520)).min.x) shown.push_back(e.name);
    }
    return shown;
  };
  const std::string intro(message_text(Msg::Intro, Lang::En));
  const std::string heading = "Update to version " + std::string(PAYLOAD_VERSION);
  struct Case {
    const wchar_t* registered;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {L"2.8.0", {heading, intro, "Version 2.8.0 is installed now. Your settings will be kept.", "Install folder"}},
      {L"", {heading, intro, "Install folder"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8_from_utf16(c.registered));
    set_uninstall_string("DisplayVersion", c.registered);
    open(false);
    frame();
    EXPECT_EQ(texts(), c.want);
  }

  key(true);
  ASSERT_EQ(jobs.size(), 1u);
  frame();
  EXPECT_EQ(texts(), (std::vector<std::string>{"Installing\u2026", "Copying files"}));
  {
    const std::lock_guard<std::mutex> guard(jobs[0].state->lock);
    jobs[0].state->step = Msg::StepRegistering;
    jobs[0].state->progress = 0.9f;
  }
  frame();
  EXPECT_EQ(texts(), (std::vector<std::string>{"Installing\u2026", "Registering with Windows"}));
  const UiElement* bar = nullptr;
  for (const UiElement& e : app.elements) bar = e.role == ElementRole::ProgressBar ? &e : bar;
  ASSERT_TRUE(bar);
  EXPECT_EQ(bar->value, "90 %");
}

// The controls read in the order they are seen and tabbed through: the
// folder field before its Browse button, a button row left to right, though
// both rows are built from their right ends.
TEST_F(ScreensTest, ControlsReadLeftToRightWithinTheirRows) {
  const auto controls = [this] {
    std::vector<std::string> names;
    for (const UiElement& e : app.elements) {
      if (e.states & element_state::Focusable) names.push_back(e.name);
    }
    return names;
  };
  open(false);
  click("Launch after installation");  // no automatic launch: Finished offers Launch beside Done
  EXPECT_EQ(controls(), (std::vector<std::string>{"Close", "Install folder", "Browse\u2026", "Desktop shortcut",
                                                  "Launch after installation", "Cancel", "Install"}));
  key(true);
  finish_job(Status::success());
  frame();
  EXPECT_EQ(controls(), (std::vector<std::string>{"Close", "Done", "Launch"}));
}

// The worker's outcome may be the last thing that wakes the window: the
// frame that shows Finished or Failure already has the focus on the
// screen's primary button in its elements, and asks for the next frame at
// once to draw it there.
TEST_F(ScreensTest, TheFrameThatShowsAResultHasTheFocusOnItsPrimaryButton) {
  const struct {
    Status outcome;
    const char* primary;
  } cases[] = {{Status::success(), "Done"}, {Status::failure("disk full"), "Close"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.primary);
    jobs.clear();
    open(false);
    frame();
    key(true);
    frame();
    ASSERT_TRUE(std::holds_alternative<phase::Running>(app.phase));
    finish_job(c.outcome);
    const WindowRequests shown = frame();
    ASSERT_FALSE(std::holds_alternative<phase::Running>(app.phase));
    std::vector<std::string> focused;
    for (const UiElement& e : app.elements) {
      if (e.states & element_state::Focused) focused.push_back(e.name);
    }
    EXPECT_EQ(focused, std::vector<std::string>{c.primary});
    const UiElement* primary = nullptr;
    for (const UiElement& e : app.elements) primary = e.states & element_state::Default ? &e : primary;
    ASSERT_TRUE(primary);
    EXPECT_TRUE(primary->states & element_state::Focused) << "the primary button, not the close button";
    EXPECT_EQ(shown.redraw_after, 0) << "the next frame, to draw the focus where it went";
  }
}

// What assistive technology asks for is carried out by the next frame where
// a click or typing would be: a press ticks or presses, a new value edits the
// folder, focus moves; a disabled control does nothing.
TEST_F(ScreensTest, CommandsActInTheFrameThatBuildsTheirElement) {
  open(false);
  frame();
  const auto id_of = [this](std::string_view name) {
    for (const UiElement& e : app.elements) {
      if (e.name == name && e.id != 0) return e.id;
    }
    ADD_FAILURE() << "no control " << name;
    return ImGuiID{0};
  };
  const auto command = [&](std::string_view name, ElementCommandKind kind, std::string value = {}) {
    FrameInput input;
    input.commands.push_back(ElementCommand{id_of(name), kind, std::move(value)});
    return frame(input);
  };
  command("Desktop shortcut", ElementCommandKind::Press);
  EXPECT_FALSE(app.desktop_shortcut);
  EXPECT_FALSE(element("Desktop shortcut")->states & element_state::Checked) << "the frame shows it unticked";

  command("Install folder", ElementCommandKind::SetValue, "D:\\Games\\Meter");
  EXPECT_EQ(app.install_dir_text, "D:\\Games\\Meter");
  EXPECT_TRUE(std::isinf(app.last_running_check)) << "an edit: the next frame looks for the application there";
  frame();
  EXPECT_EQ(log.back(), "find D:\\Games\\Meter");

  command("Cancel", ElementCommandKind::Focus);
  frame();
  EXPECT_TRUE(element("Cancel")->states & element_state::Focused);

  running = {4242};
  app.last_running_check = -std::numeric_limits<double>::infinity();
  frame();
  ASSERT_TRUE(element("Install")->states & element_state::Unavailable);
  EXPECT_FALSE(command("Install", ElementCommandKind::Press).close);
  EXPECT_TRUE(jobs.empty()) << "a disabled button is not pressed";
  EXPECT_TRUE(command("Cancel", ElementCommandKind::Press).close);
}

TEST_F(ScreensTest, UninstallWithoutATargetShowsNotInstalledAndEnterCloses) {
  open(true);
  const auto* failure = std::get_if<phase::Failure>(&app.phase);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->text, "Velmora DPS Meter is not installed on this computer.");
  EXPECT_TRUE(app.install_dir_text.empty());
  EXPECT_FALSE(key(false, true).close) << "Escape does nothing on the failure screen";
  EXPECT_TRUE(key(true).close);
}

TEST_F(ScreensTest, InstallRunsTheJobWithTheTrimmedFolderAndLaunchesOnce) {
  open(false);
  app.install_dir_text = "  C:\\Games\\Velmora DPS Meter \u3000";
  frame();
  EXPECT_TRUE(click("Install").close == false);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].install_dir, "C:\\Games\\Velmora DPS Meter");
  EXPECT_FALSE(jobs[0].uninstall);
  EXPECT_TRUE(jobs[0].desktop_shortcut);
  EXPECT_EQ(jobs[0].state->step, Msg::StepCopyingFiles);
  EXPECT_TRUE(std::holds_alternative<phase::Running>(app.phase));
  EXPECT_EQ(app.install_dir_text, "  C:\\Games\\Velmora DPS Meter \u3000") << "the field keeps what was typed";

  frame();
  EXPECT_FALSE(items.count("close")) << "no close button while the job runs";
  FrameInput close;
  close.close_requested = true;
  EXPECT_TRUE(frame(close).refuse_close);
  EXPECT_FALSE(key(false, true).close) << "Escape is ignored while running";

  finish_job(Status::success());
  frame();
  EXPECT_TRUE(std::holds_alternative<phase::Finished>(app.phase));
  EXPECT_EQ(std::count(log.begin(), log.end(), "launch C:\\Games\\Velmora DPS Meter"), 1);
  EXPECT_TRUE(app.launched);
  frame();
  EXPECT_TRUE(items.count("Done"));
  EXPECT_FALSE(items.count("Launch")) << "launched already: only Done";
  EXPECT_FALSE(key(false, true).close) << "Escape does nothing without a Launch button";
  FrameInput close_again;
  close_again.close_requested = true;
  EXPECT_FALSE(frame(close_again).refuse_close) << "the window may close again";
  EXPECT_TRUE(key(true).close);
}

TEST_F(ScreensTest, WithoutAutomaticLaunchFinishedOffersLaunchAndDone) {
  open(false);
  app.launch_after_install = false;
  key(true);  // Enter presses the enabled primary button
  ASSERT_EQ(jobs.size(), 1u);
  finish_job(Status::success());
  frame();
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("launch", 0) == 0; }), 0);
  EXPECT_TRUE(shown("Launch"));
  EXPECT_TRUE(shown("Done"));
  EXPECT_GT(items["Launch"].min.x, items["Done"].max.x) << "the primary button is the rightmost";
  EXPECT_FLOAT_EQ(items["Launch"].max.x, 838.0f);
  const WindowRequests r = click("Launch");
  EXPECT_TRUE(r.close);
  EXPECT_EQ(log.back(), "launch " + default_dir);
}

TEST_F(ScreensTest, EscapeClosesTheFinishedScreenThatHasALaunchButton) {
  open(false);
  app.launch_after_install = false;
  key(true);
  finish_job(Status::success());
  frame();
  EXPECT_TRUE(key(false, true).close);
}

TEST_F(ScreensTest, FailedJobShowsTheErrorInsideTheFailedMessage) {
  open(false);
  key(true);
  finish_job(Status::failure("C:\\x\\velmora-dps-meter.exe: Access denied. (os error 5)"));
  frame();
  const auto* failure = std::get_if<phase::Failure>(&app.phase);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->text, "Something went wrong: C:\\x\\velmora-dps-meter.exe: Access denied. (os error 5)");
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("launch", 0) == 0; }), 0);
  EXPECT_TRUE(shown("Close"));
  EXPECT_FALSE(key(false, true).close);
  EXPECT_TRUE(key(true).close);
}

TEST_F(ScreensTest, WorkerThatCannotStartShowsTheFailureScreen) {
  worker_starts = false;
  open(false);
  key(true);
  const auto* failure = std::get_if<phase::Failure>(&app.phase);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->text, "Something went wrong: Resource temporarily unavailable");
}

TEST_F(ScreensTest, InvalidFolderDisablesTheButtonAndStopsTheWatch) {
  open(false);
  running = {4242};
  frame();
  EXPECT_TRUE(shown("Close the program"));
  app.install_dir_text = "Games\\Meter";
  app.last_running_check = -std::numeric_limits<double>::infinity();
  const std::size_t checks = std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("find", 0) == 0; });
  frame();
  EXPECT_FALSE(shown("Close the program")) << "no running check for an invalid folder";
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("find", 0) == 0; }),
            static_cast<std::ptrdiff_t>(checks));
  key(true);
  click("Install");
  EXPECT_TRUE(jobs.empty()) << "disabled: neither Enter nor a click starts the job";
}

TEST_F(ScreensTest, RunningApplicationBlocksTheInstallUntilClosed) {
  running = {4242, 0};
  open(false);
  frame();
  EXPECT_TRUE(shown("Close the program"));
  key(true);
  EXPECT_TRUE(jobs.empty());
  click("Close the program");
  finish_background_job();
  EXPECT_NE(std::find(log.begin(), log.end(), "close 2 " + join_path(default_dir, APP_EXE)), log.end());
  const auto finds_before = count("find");
  frame();
  EXPECT_GT(count("find"), finds_before) << "checked again at once";
  key(true);
  EXPECT_EQ(jobs.size(), 1u);
}

// The close waits up to 8 s and more for the application: on the worker
// thread, with the form as it was, nothing on it reacting, and no closing.
TEST_F(ScreensTest, ClosingTheApplicationRunsAsAJobWithTheFormDisabled) {
  for (const bool uninstall : {false, true}) {
    SCOPED_TRACE(uninstall ? "uninstall" : "install");
    if (uninstall) set_uninstall_string("InstallLocation", utf16_from_utf8(default_dir));
    open(uninstall);
    background.clear();
    log.clear();
    running = {4242};
    frame();
    click("Close the program");
    ASSERT_EQ(background.size(), 1u);
    EXPECT_EQ(count("close"), 0) << "not on the window's thread";
    EXPECT_TRUE(std::holds_alternative<phase::Form>(app.phase));

    EXPECT_TRUE(shown("Close the program")) << "the form stays as it is";
    EXPECT_TRUE(shown("Cancel"));
    EXPECT_FALSE(shown("close")) << "no close button while the job runs";
    EXPECT_FALSE(click("Cancel").close);
    EXPECT_FALSE(key(false, true).close) << "Escape";
    FrameInput close;
    close.close_requested = true;
    EXPECT_TRUE(frame(close).refuse_close) << "Alt+F4";
    click("Close the program");
    EXPECT_EQ(background.size(), 1u) << "one close at a time";
    const bool box_before = uninstall ? app.delete_user_data : app.desktop_shortcut;
    click(uninstall ? "Also delete settings and fight history" : "Desktop shortcut");
    EXPECT_EQ(uninstall ? app.delete_user_data : app.desktop_shortcut, box_before) << "checkboxes do nothing";
    if (!uninstall) {
      click("Browse…");
      EXPECT_EQ(count("pick"), 0);
    }
    FrameInput later;
    later.now = now + 10 * RUNNING_CHECK_INTERVAL;
    const auto finds = count("find");
    frame(later);
    EXPECT_EQ(count("find"), finds) << "no running check while the close job runs";

    finish_background_job();
    EXPECT_EQ(log.back(), "close 1 " + join_path(default_dir, APP_EXE));
    frame();
    EXPECT_EQ(count("find"), finds + 1) << "the end of the job forces a check";
    EXPECT_FALSE(app.closing_app);
    EXPECT_FALSE(shown("Close the program"));
    EXPECT_TRUE(shown("close"));
    EXPECT_TRUE(click("Cancel").close);
    remove_product();
  }
}

TEST_F(ScreensTest, CloseJobThatCannotStartRunsOnTheWindowsThread) {
  running = {4242};
  worker_starts = false;
  open(false);
  frame();
  click("Close the program");
  EXPECT_EQ(log.back(), "close 1 " + join_path(default_dir, APP_EXE)) << "waited for in the frame after all";
  const auto finds = count("find");
  frame();
  EXPECT_EQ(count("find"), finds + 1) << "and checked again at once";
  EXPECT_FALSE(shown("Close the program"));
}

TEST_F(ScreensTest, StartWorkLooksAgainAndFindsAJustStartedCopy) {
  open(false);
  frame();
  running = {77};  // started after the last watch check
  key(true);
  EXPECT_TRUE(jobs.empty());
  EXPECT_TRUE(std::holds_alternative<phase::Form>(app.phase));
  EXPECT_TRUE(shown("Close the program"));
}

// The window asleep with the pointer resting on the close button: frames come
// only when a wake-up that some frame asked for is due, kept as the shell
// keeps them. The look at 101.5 s is also the frame the pointer arrives in,
// so the tooltip's nearer wake-up is the one that frame asks for, and the
// tooltip frame half a second later comes between two looks.
TEST_F(ScreensTest, WatchKeepsLookingWhileATooltipWakesTheWindow) {
  open(false);
  FrameInput at;
  at.now = 100.0;
  frame(at);
  ASSERT_EQ(count("find"), 1);
  ImGui::GetIO().MousePos = items["close"].centre();

  WakeUps wake_ups;
  std::vector<double> looks;
  double last = at.now;
  const auto draw_at = [&](double t) {
    frame_seconds = static_cast<float>(std::max(t - last, 0.001));
    last = t;
    at.now = t;
    const auto finds = count("find");
    const WindowRequests requests = frame(at);
    if (count("find") > finds) looks.push_back(t);
    if (requests.redraw_after >= 0) add_wake_up(wake_ups, t + requests.redraw_after);
  };
  draw_at(101.5);  // the pointer's arrival: the frames that follow input
  draw_at(101.5);
  bool tooltip_shown = false;
  for (int frames = 0; frames < 50; ++frames) {
    const std::optional<double> next = next_wake_up(wake_ups);
    if (!next || *next > 105.0) break;
    take_due_wake_ups(wake_ups, *next);
    draw_at(*next);
    tooltip_shown = tooltip_shown || GImGui->HoveredIdTimer >= 0.5f;
  }
  EXPECT_TRUE(tooltip_shown) << "the close button's tooltip woke the window";
  ASSERT_EQ(looks.size(), 3u) << "a look every 1.5 s: at 101.5, 103 and 104.5";
  EXPECT_NEAR(looks[1], 103.0, 0.01);
  EXPECT_NEAR(looks[2], 104.5, 0.01);
}

TEST_F(ScreensTest, WatchChecksEveryOneAndAHalfSecondsOfInputTime) {
  open(false);
  const auto finds = [&] { return std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("find", 0) == 0; }); };
  FrameInput at;
  at.now = 100.0;
  EXPECT_EQ(frame(at).redraw_after, 0) << "the form's focus placed: the next frame draws it";
  EXPECT_EQ(finds(), 1) << "the first frame checks";
  EXPECT_DOUBLE_EQ(frame(at).redraw_after, RUNNING_CHECK_INTERVAL) << "and asks to be woken for the next look";
  EXPECT_EQ(finds(), 1);
  at.now = 101.4;
  frame(at);
  EXPECT_EQ(finds(), 1);
  at.now = 101.5;
  frame(at);
  EXPECT_EQ(finds(), 2);
}

TEST_F(ScreensTest, EditingTheFolderForcesACheck) {
  open(false);
  FrameInput at;
  at.now = 50.0;
  frame(at);
  click("install-folder");
  ImGui::GetIO().AddInputCharacter('x');
  at.now = 50.1;
  frame(at);
  EXPECT_NE(app.install_dir_text, default_dir);
  EXPECT_NE(app.install_dir_text.find('x'), std::string::npos) << "typed into the field";
  const auto finds = count("find");
  at.now = 50.2;
  frame(at);
  EXPECT_EQ(count("find"), finds + 1) << "looked again at once, well inside the interval";
  EXPECT_EQ(log.back(), "find " + app.install_dir_text) << "in the edited folder";
}

TEST_F(ScreensTest, PickFolderStartsInTheNearestExistingFolderAndAppendsTheProductName) {
  open(false);
  const std::string local = user_folders().local_app_data;
  app.install_dir_text = " " + join_path(local, "Not\\Yet\\There") + " ";
  picked = "D:\\Games";
  click("Browse\u2026");
  EXPECT_EQ(log.back(), "pick Install folder from " + local);
  EXPECT_EQ(app.install_dir_text, "D:\\Games\\Velmora DPS Meter");

  picked = "E:\\Meter";
  existing_path = "E:\\Meter\\velmora-dps-meter.exe";
  click("Browse\u2026");
  EXPECT_EQ(app.install_dir_text, "E:\\Meter") << "a folder holding the application is used as it is";

  picked.reset();
  click("Browse\u2026");
  EXPECT_EQ(app.install_dir_text, "E:\\Meter") << "Cancel changes nothing";
}

TEST_F(ScreensTest, ActionsRunInTheOrderTheirWidgetsWereBuilt) {
  open(false);
  running = {9};
  frame();
  frame();
  // Press the Browse button and Enter in the same frame: the folder row comes
  // before the button row. (The primary button is disabled while the
  // application runs, so close the program on another frame first.)
  running.clear();
  app.running_pids.clear();
  picked = "D:\\Picked";
  press("Browse\u2026");
  FrameInput enter;
  enter.enter_presses = 1;
  frame(enter);
  const auto pick = std::find_if(log.begin(), log.end(), [](auto& l) { return l.rfind("pick", 0) == 0; });
  const auto start = std::find_if(log.begin(), log.end(), [](auto& l) { return l.rfind("start", 0) == 0; });
  ASSERT_NE(pick, log.end());
  ASSERT_NE(start, log.end());
  EXPECT_LT(pick, start);
  EXPECT_EQ(*start, "start D:\\Picked\\Velmora DPS Meter") << "the job takes the folder just picked";
}

// Enter starts the job and a click on Cancel asks to close in the same frame:
// the close request reaches the next frame, which refuses it.
TEST_F(ScreensTest, CloseAskedInTheFrameThatStartsTheJobIsRefused) {
  open(false);
  press("Cancel");
  FrameInput enter;
  enter.enter_presses = 1;
  EXPECT_TRUE(frame(enter).close);
  ASSERT_TRUE(std::holds_alternative<phase::Running>(app.phase));
  FrameInput close;
  close.close_requested = true;
  EXPECT_TRUE(frame(close).refuse_close);
}

TEST_F(ScreensTest, CloseButtonAndCancelClose) {
  open(false);
  EXPECT_TRUE(click("close").close);
  EXPECT_TRUE(click("Cancel").close);
  EXPECT_TRUE(key(false, true).close) << "Escape on the form";
}

// Enter presses the button that has the keyboard focus (the arrow keys put
// it there, with the focus ring); with the focus elsewhere or nowhere it
// presses the primary button.
TEST_F(ScreensTest, EnterPressesTheFocusedButtonElseThePrimaryOne) {
  struct Case {
    const char* focus;  // an item's label, or "" for none
    bool installs, closes, picks;
  };
  const Case cases[] = {
      {"", true, false, false},       {"Install", true, false, false},         {"Cancel", false, true, false},
      {"Browse\u2026", false, false, true}, {"Desktop shortcut", true, false, false}, {"close", false, true, false},
  };
  ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;  // as in the window
  for (const Case& c : cases) {
    SCOPED_TRACE(c.focus);
    log.clear();
    open(false);
    frame();
    frame();
    ImGuiContext& g = *GImGui;
    ImGuiWindow* window = ImGui::FindWindowByName("setup");
    g.NavWindow = window;
    g.NavId = *c.focus ? window->GetID(c.focus) : 0;
    g.NavDisableHighlight = false;
    const WindowRequests requests = key(true);
    frame();
    bool started = false, opened_picker = false;
    for (const std::string& entry : log) {
      started = started || entry.rfind("start ", 0) == 0;
      opened_picker = opened_picker || entry.rfind("pick ", 0) == 0;
    }
    EXPECT_EQ(started, c.installs);
    EXPECT_EQ(requests.close, c.closes);
    EXPECT_EQ(opened_picker, c.picks);
    EXPECT_TRUE(app.desktop_shortcut) << "Enter toggled the check box";
    g.NavId = 0;
  }
}

TEST_F(ScreensTest, FocusedFolderFieldAsksForAFrameWhenItsCaretBlinks) {
  open(false);
  frame();
  // Only the running-application watch's next look, about 1.5 s away.
  EXPECT_GT(frame().redraw_after, 1.2) << "no blink while the field is idle";
  press("install-folder");
  const WindowRequests focused = frame();
  EXPECT_GT(focused.redraw_after, 0);
  EXPECT_LE(focused.redraw_after, 1.2) << "the caret changes within one blink period";
}

TEST_F(ScreensTest, DragOnBannerOrTitleStripStartsAMoveOnceAndAClickDoesNot) {
  open(false);
  for (const char* area : {"hero-drag", "title-strip"}) {
    SCOPED_TRACE(area);
    frame();
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = items[area].centre();
    frame();
    io.MouseDown[0] = true;
    EXPECT_FALSE(frame().start_move) << "pressed, not moved";
    io.MousePos.x += 20;
    EXPECT_TRUE(frame().start_move) << "the drag starts";
    io.MousePos.x += 20;
    EXPECT_FALSE(frame().start_move) << "requested only once";
    io.MouseDown[0] = false;
    frame();
    EXPECT_FALSE(click(area).start_move) << "a click without movement";
  }
}

TEST_F(ScreensTest, UninstallConfirmationPassesTheUserDataChoice) {
  const std::string dir = join_path(user_folders().local_app_data, "Uninstall Me");
  set_uninstall_string("InstallLocation", utf16_from_utf8(dir));
  open(true);
  EXPECT_EQ(app.install_dir_text, dir);
  click("Also delete settings and fight history");
  EXPECT_TRUE(app.delete_user_data);
  click("Uninstall");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].uninstall);
  EXPECT_TRUE(jobs[0].delete_user_data);
  EXPECT_EQ(jobs[0].state->step, Msg::Uninstalling);
  finish_job(Status::success());
  frame();
  EXPECT_TRUE(std::holds_alternative<phase::Finished>(app.phase));
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](auto& l) { return l.rfind("launch", 0) == 0; }), 0)
      << "nothing is launched after an uninstall";
  EXPECT_TRUE(shown("Done"));
  EXPECT_FALSE(items.count("Launch"));
}

// The session waits for an install or uninstall, from the frame that starts
// it to the frame that sees it end, and Windows is given the progress
// screen's heading, in the window's language, as the reason.
TEST_F(ScreensTest, AJobHoldsTheSessionWithTheProgressHeadingAsItsReason) {
  const std::string dir = join_path(user_folders().local_app_data, "Hold The Session");
  const struct {
    bool uninstall;
    Lang lang;
    Msg heading;
  } cases[] = {{false, Lang::En, Msg::Installing}, {false, Lang::Fr, Msg::Installing}, {true, Lang::De, Msg::Uninstalling}};
  for (const auto& c : cases) {
    const std::string reason(message_text(c.heading, c.lang));
    SCOPED_TRACE(reason);
    set_uninstall_string("InstallLocation", utf16_from_utf8(dir));
    jobs.clear();
    open(c.uninstall, c.lang);
    EXPECT_EQ(frame().shutdown_reason, "") << "the form holds nothing";
    const WindowRequests starting = key(true);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(starting.shutdown_reason, reason) << "from the frame that starts the job";
    EXPECT_EQ(frame().shutdown_reason, reason);
    finish_job(Status::failure("disk full"));
    EXPECT_EQ(frame().shutdown_reason, "") << "the frame that sees the job end lets the session go";
    EXPECT_TRUE(std::holds_alternative<phase::Failure>(app.phase));
  }
}

// The keyboard alone: Tab and Shift+Tab, the focus a screen starts with,
// Space on what has the focus. The labels are the items' ids, as the
// widgets make them.
class KeyboardFocusTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;  // as in the window
    io.KeyMap[ImGuiKey_Space] = SPACE;
  }

  // The label of the focused control ("" for none or one not listed).
  std::string focused() {
    ImGuiWindow* window = ImGui::FindWindowByName("setup");
    for (const char* label : {"##install-folder", "Browse\u2026", "Desktop shortcut", "Launch after installation",
                              "Close the program", "Cancel", "Install", "close", "Launch", "Done", "Close",
                              "hero-drag", "title-strip"}) {
      if (window && focused_control() == window->GetID(label)) return label;
    }
    return "";
  }
  bool ring_shown() const { return !GImGui->NavDisableHighlight; }

  void tab(int steps) {
    FrameInput input;
    input.tab_steps = steps;
    frame(input);
    frame();  // the focus moved at the end of the last frame: this one draws it
  }

  void space() {
    ImGuiIO& io = ImGui::GetIO();
    show_focus_ring_for_key();  // as the window does on the key's message
    io.KeysDown[SPACE] = true;
    frame();
    io.KeysDown[SPACE] = false;
    frame();
  }

  static constexpr int SPACE = 32;
};

TEST_F(KeyboardFocusTest, TabVisitsEveryControlInVisualOrderAndShiftTabGoesBack) {
  running = {4242};  // the running-application box adds its button; Install is disabled and skipped
  open(false);
  frame();
  frame();
  ASSERT_EQ(focused(), "Cancel") << "with Install disabled the screen starts on the button beside it";
  tab(1);
  ASSERT_EQ(focused(), "close");
  const std::vector<std::string> order = {"##install-folder", "Browse\u2026", "Desktop shortcut",
                                          "Launch after installation", "Close the program", "Cancel", "close"};
  std::vector<std::string> forward, backward;
  for (std::size_t i = 0; i < order.size(); ++i) {
    tab(1);  // from the close button the first Tab wraps around to the field
    forward.push_back(focused());
    EXPECT_TRUE(ring_shown()) << forward.back();
  }
  EXPECT_EQ(forward, order);
  for (std::size_t i = 0; i < order.size(); ++i) {
    tab(-1);
    backward.push_back(focused());
  }
  const std::vector<std::string> back_order = {"Cancel", "Close the program", "Launch after installation",
                                               "Desktop shortcut", "Browse\u2026", "##install-folder", "close"};
  EXPECT_EQ(backward, back_order);
}

TEST_F(KeyboardFocusTest, TheFieldTakesTheKeysWhenTabbedToAndLetsGoWhenTabbedFrom) {
  open(false);
  frame();
  frame();
  tab(1);
  EXPECT_EQ(focused(), "close") << "Tab from the primary button, the last of its row";
  tab(1);
  ImGuiWindow* window = ImGui::FindWindowByName("setup");
  const ImGuiID field = window->GetID("##install-folder");
  EXPECT_EQ(GImGui->ActiveId, field) << "typing goes into the field";
  ImGuiIO& io = ImGui::GetIO();
  io.KeyAlt = true;  // a bare Alt, down and up: the window has no menu to go to
  frame();
  io.KeyAlt = false;
  frame();
  frame();
  EXPECT_EQ(GImGui->ActiveId, field) << "a bare Alt took the keys from the field";
  tab(1);
  EXPECT_EQ(focused(), "Browse\u2026");
  EXPECT_NE(GImGui->ActiveId, field);
  EXPECT_EQ(app.install_dir_text, default_dir) << "tabbing through changed nothing";
}

TEST_F(KeyboardFocusTest, EachScreenStartsOnItsPrimaryButtonWithTheRingHidden) {
  open(false);
  frame();
  frame();
  EXPECT_EQ(focused(), "Install");
  EXPECT_FALSE(ring_shown()) << "a mouse user sees no ring";
  click("Launch after installation");  // no automatic launch: Finished offers Launch
  EXPECT_EQ(focused(), "Launch after installation") << "a click moves the focus";
  space();  // Space presses the focused control, the check box
  EXPECT_TRUE(app.launch_after_install);
  space();
  EXPECT_FALSE(app.launch_after_install);
  key(true);
  frame();
  EXPECT_EQ(focused(), "") << "the progress screen has no control";
  finish_job(Status::success());
  frame();
  frame();
  EXPECT_EQ(focused(), "Launch");
  EXPECT_TRUE(ring_shown()) << "the ring stays shown after keyboard use";

  log.clear();
  open(true);  // nothing to uninstall: the failure screen's only button
  frame();
  frame();
  EXPECT_EQ(focused(), "Close");
}

TEST_F(KeyboardFocusTest, SpacePressesTheButtonAScreenFocusedWithoutTheRing) {
  open(false);
  frame();
  frame();
  ASSERT_FALSE(ring_shown());
  space();
  ASSERT_EQ(jobs.size(), 1u) << "Space pressed Install";
}

TEST_F(KeyboardFocusTest, AskedFocusMovesAtTheEndOfTheNextFrameOntoStopsOnly) {
  open(false);
  frame();
  frame();
  ImGuiWindow* window = ImGui::FindWindowByName("setup");
  request_focus(app.focus, window->GetID("Desktop shortcut"));
  EXPECT_EQ(focused(), "Install") << "not inside the call";
  frame();
  EXPECT_EQ(focused(), "Desktop shortcut");
  EXPECT_FALSE(ring_shown());
  request_focus(app.focus, window->GetID("hero-drag"));
  frame();
  EXPECT_EQ(focused(), "Desktop shortcut") << "the banner is no stop";
  tab(1);
  EXPECT_EQ(focused(), "Launch after installation") << "Tab goes on from there";
}

TEST_F(KeyboardFocusTest, DragAreasNeverTakeTheFocus) {
  open(false);
  frame();
  frame();
  for (const char* area : {"hero-drag", "title-strip"}) {
    click(area);
    EXPECT_EQ(focused(), "Install") << area;
  }
  for (int i = 0; i < 12; ++i) {
    tab(1);
    EXPECT_NE(focused(), "hero-drag");
    EXPECT_NE(focused(), "title-strip");
    EXPECT_NE(focused(), "");
  }
}

// High contrast: the window drawn with the system's colours only.
class HighContrastTest : public ScreensTest {
 protected:
  void TearDown() override {
    theme::use_palette(theme::dark_palette(), ImGui::GetStyle());
    ScreensTest::TearDown();
  }

  // A system scheme whose colours are all different (0x00BBGGRR).
  static constexpr theme::SystemColors system{0x00000000, 0x0000FFFF, 0x00202020, 0x00FFFFFF,
                                              0x00FFFF00, 0x00101010, 0x0000FF00, 0x00FF80FF};
  static std::vector<ImU32> system_colours() {
    std::vector<ImU32> out;
    for (const std::uint32_t c : {system.window, system.window_text, system.button_face, system.button_text,
                                  system.highlight, system.highlight_text, system.gray_text, system.hot_light}) {
      out.push_back(IM_COL32(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, 255));
    }
    return out;
  }

  // Whether the vertex is a glyph's: its texture coordinate on none of the
  // atlas's own rectangles (the white pixel, the baked lines).
  static bool on_glyph(const ImDrawVert& v) {
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    for (const ImFontAtlasCustomRect& r : atlas.CustomRects) {
      if (!r.IsPacked()) continue;
      const ImVec2 min(r.X * atlas.TexUvScale.x, r.Y * atlas.TexUvScale.y);
      const ImVec2 max((r.X + r.Width) * atlas.TexUvScale.x, (r.Y + r.Height) * atlas.TexUvScale.y);
      if (v.uv.x >= min.x && v.uv.x <= max.x && v.uv.y >= min.y && v.uv.y <= max.y) return false;
    }
    return true;
  }
  // A vertex of a blended edge: an anti-aliased fringe (the shape's colour
  // fading to alpha 0) or a line drawn from the atlas's baked, blended lines.
  static bool blends(const ImDrawVert& v) {
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if ((v.col & IM_COL32_A_MASK) == 0) return true;
    if (on_glyph(v)) return false;
    return v.uv.x != atlas.TexUvWhitePixel.x || v.uv.y != atlas.TexUvWhitePixel.y;
  }
  template <typename Each>
  static void each_vertex(Each each) {
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
      for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) each(v);
    }
  }

  // Every colour the last frame drew with (an edge's fade to alpha 0 paints
  // nothing), its blended edge vertices, and whether the banner picture was
  // among the textures.
  struct Drawn {
    std::vector<ImU32> colours;
    int blended_edges = 0;
    bool banner_picture = false;
  };
  Drawn drawn() {
    Drawn d;
    each_vertex([&](const ImDrawVert& v) {
      d.blended_edges += blends(v);
      if ((v.col & IM_COL32_A_MASK) == 0) return;
      if (std::find(d.colours.begin(), d.colours.end(), v.col) == d.colours.end()) d.colours.push_back(v.col);
    });
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) {
      for (const ImDrawCmd& cmd : data->CmdLists[l]->CmdBuffer) {
        d.banner_picture = d.banner_picture || cmd.TextureId == banner;
      }
    }
    return d;
  }

  // The shapes' vertices that round a corner: inside the panel, a button,
  // the field, a check box's box, the box or the progress bar, and off both
  // of a corner's edges by more than a square outline's width.
  int rounded_corner_vertices() {
    std::vector<ImRect> shapes = {ImRect(1, 1, 859, 519)};  // the panel's outline
    for (const UiElement& e : app.elements) {
      if (e.role == ElementRole::CheckBox) {
        const float top = std::round(e.min.y + (e.max.y - e.min.y - theme::CHECKBOX_SIZE) / 2);
        shapes.emplace_back(e.min.x, top, e.min.x + theme::CHECKBOX_SIZE, top + theme::CHECKBOX_SIZE);
      } else if (e.role == ElementRole::Button || e.role == ElementRole::Field || e.role == ElementRole::Alert ||
                 e.role == ElementRole::ProgressBar) {
        shapes.emplace_back(e.min, e.max);
      }
    }
    const auto off_edges = [](float p, float min, float max) {
      const float d = std::min(p - min, max - p);
      return d > 1.01f && d < 4.0f;
    };
    int n = 0;
    each_vertex([&](const ImDrawVert& v) {
      if (on_glyph(v)) return;
      for (const ImRect& r : shapes) {
        if (r.Contains(v.pos) && off_edges(v.pos.x, r.Min.x, r.Max.x) && off_edges(v.pos.y, r.Min.y, r.Max.y)) {
          ++n;
          return;
        }
      }
    });
    return n;
  }

  void expect_system_colours_only(const char* screen) {
    SCOPED_TRACE(screen);
    const Drawn d = drawn();
    EXPECT_FALSE(d.banner_picture);
    const std::vector<ImU32> allowed = system_colours();
    for (const ImU32 c : d.colours) {
      EXPECT_NE(std::find(allowed.begin(), allowed.end(), c), allowed.end()) << std::hex << "colour 0x" << c;
    }
    EXPECT_EQ(d.blended_edges, 0) << "edges blended into shades of their own";
    EXPECT_EQ(rounded_corner_vertices(), 0) << "rounded corners";
  }

  ImTextureID banner = reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(77));
};

TEST_F(HighContrastTest, PaletteComesFromTheSystemColoursByRole) {
  const theme::Palette dark = theme::palette_for(false, system);
  EXPECT_FALSE(dark.high_contrast);
  EXPECT_EQ(dark.window_bg, theme::WindowBg);
  EXPECT_EQ(dark.primary_fill, theme::Accent);
  const theme::Palette hc = theme::palette_for(true, system);
  const std::vector<ImU32> c = system_colours();  // window, text, face, face text, highlight, its text, gray, hot
  EXPECT_TRUE(hc.high_contrast);
  EXPECT_EQ(hc.window_bg, c[0]);
  EXPECT_EQ(hc.text, c[1]);
  EXPECT_EQ(hc.muted_text, c[1]);
  EXPECT_EQ(hc.secondary_fill, c[2]);
  EXPECT_EQ(hc.secondary_text, c[3]);
  EXPECT_EQ(hc.button_outline, c[3]);
  EXPECT_EQ(hc.primary_fill, c[4]);
  EXPECT_EQ(hc.primary_text, c[5]);
  EXPECT_EQ(hc.focus, c[4]);
  EXPECT_EQ(hc.selection, c[4]);
  EXPECT_EQ(hc.selected_text, c[5]);
  EXPECT_EQ(dark.selected_text, 0u) << "the dark field's selected text is drawn as ImGui draws it";
  EXPECT_EQ(hc.disabled_text, c[6]);
  EXPECT_EQ(hc.button_outline_hovered, c[7]);
  EXPECT_EQ(hc.close_cross_hovered, c[7]);
  EXPECT_EQ(c[1], IM_COL32(255, 255, 0, 255)) << "0x00BBGGRR read the right way round";
}

TEST_F(HighContrastTest, EveryScreenDrawsInSystemColoursWithoutThePicture) {
  running = {4242};  // the running-application box, and Install disabled
  open(false);
  app.hero_texture = HeroTexture{banner, ImVec2(400, 749)};
  frame();
  ASSERT_TRUE(drawn().banner_picture) << "the dark window shows the picture";
  theme::use_palette(theme::palette_for(true, system), ImGui::GetStyle());
  frame();
  frame();
  expect_system_colours_only("form, the application running");
  ImGui::GetIO().MousePos = items["Cancel"].centre();  // hovered
  frame();
  frame();
  expect_system_colours_only("form, Cancel hovered");
  running.clear();
  click("Close the program");
  finish_background_job();
  frame();
  frame();
  key(true);
  frame();
  ASSERT_TRUE(std::holds_alternative<phase::Running>(app.phase));
  expect_system_colours_only("progress");
  finish_job(Status::success());
  frame();
  frame();
  expect_system_colours_only("finished");
}

// The dark window still blends its edges and rounds its corners (so the
// high-contrast checks above would see them).
TEST_F(HighContrastTest, TheDarkWindowKeepsItsSoftEdges) {
  open(false);
  frame();
  frame();
  EXPECT_GT(drawn().blended_edges, 0);
  EXPECT_GT(rounded_corner_vertices(), 0);
}

// Selected text in the folder field is highlight text on highlight, as in a
// native edit control; ImGui would draw it in window text.
TEST_F(HighContrastTest, TheFieldsSelectedTextIsHighlightTextOnHighlight) {
  theme::use_palette(theme::palette_for(true, system), ImGui::GetStyle());
  open(false);
  frame();
  frame();
  FrameInput input;
  input.commands.push_back(
      ElementCommand{ImGui::FindWindowByName("setup")->GetID("##install-folder"), ElementCommandKind::Focus, {}});
  frame(input);  // the focus moves to the field, which takes the keys with its text selected
  frame();
  frame();
  const ImGuiInputTextState* state = ImGui::GetInputTextState(GImGui->ActiveId);
  ASSERT_TRUE(state && state->HasSelection()) << "the field's text is not selected";
  const std::vector<ImU32> c = system_colours();
  const Rect field = items["install-folder"];
  int selected = 0, other = 0;
  each_vertex([&](const ImDrawVert& v) {
    if (!on_glyph(v) || v.pos.x < field.min.x || v.pos.x > field.max.x || v.pos.y < field.min.y ||
        v.pos.y > field.max.y) {
      return;
    }
    (v.col == c[5] ? selected : other) += 1;
  });
  EXPECT_GT(selected, 0);
  EXPECT_EQ(other, 0) << "glyphs on the selection in another colour than highlight text";
  expect_system_colours_only("the field's text selected");
}

// The folder field's caret: where the window tells Windows it is, and its
// blink at the system's rate, which a frame shows by drawing the caret's
// line or not.
TEST_F(ScreensTest, FieldCaretBlinksAtTheSystemRateAndOnlyInTheFocusedWindow) {
  const auto vertices = [] {
    int n = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int l = 0; l < data->CmdListsCount; ++l) n += data->CmdLists[l]->VtxBuffer.Size;
    return n;
  };
  // 80 frames of 1/60 s.
  const auto drawn_counts = [&](FrameInput input, WindowRequests* last = nullptr) {
    std::vector<int> counts;
    for (int i = 0; i < 80; ++i) {
      const WindowRequests r = frame(input);
      counts.push_back(vertices());
      if (last) *last = r;
    }
    return counts;
  };
  const auto changes = [](const std::vector<int>& counts) {
    int n = 0;
    for (std::size_t i = 1; i < counts.size(); ++i) n += counts[i] != counts[i - 1];
    return n;
  };
  open(false);
  frame();
  press("install-folder");
  frame();
  FrameInput fast;
  fast.caret_blink_ms = 100;  // six frames on, six off: 13 changes in 80 frames
  WindowRequests last;
  const std::vector<int> blinking = drawn_counts(fast, &last);
  EXPECT_GE(changes(blinking), 12);
  EXPECT_LE(changes(blinking), 14);
  ASSERT_TRUE(last.text_caret);
  const Rect field = items["install-folder"];
  EXPECT_GT(last.text_caret->top_left.x, field.min.x);
  EXPECT_LT(last.text_caret->top_left.x, field.max.x);
  EXPECT_GT(last.text_caret->top_left.y, field.min.y);
  EXPECT_LT(last.text_caret->top_left.y + last.text_caret->height, field.max.y);
  EXPECT_GT(last.redraw_after, 0);
  EXPECT_LE(last.redraw_after, 0.12) << "the next change, at the system's rate";

  FrameInput steady;
  steady.caret_blink_ms = CARET_NO_BLINK;
  EXPECT_EQ(changes(drawn_counts(steady)), 0);

  FrameInput unfocused = fast;
  unfocused.window_focused = false;
  const std::vector<int> away = drawn_counts(unfocused, &last);
  EXPECT_EQ(changes(away), 0);
  EXPECT_EQ(away.front(), *std::min_element(blinking.begin(), blinking.end())) << "no caret drawn";
  EXPECT_FALSE(last.text_caret) << "no caret for Windows to follow";
}

struct DirCase {
  const char* text;
  bool valid;
};

class ValidInstallDirTest : public testing::TestWithParam<DirCase> {};

TEST_P(ValidInstallDirTest, Judges) { EXPECT_EQ(is_valid_install_dir(GetParam().text), GetParam().valid) << GetParam().text; }

INSTANTIATE_TEST_SUITE_P(
    Table, ValidInstallDirTest,
    testing::Values(DirCase{"C:\\", true}, DirCase{"d:/", true}, DirCase{"  C:\\Games\\Meter  ", true},
                    DirCase{"Games\\Meter", false}, DirCase{"C:", false}, DirCase{"\\\\server", false},
                    DirCase{"C:\\a:b", false}, DirCase{"\\\\server\\share", true}, DirCase{"\\\\server\\share:x", false},
                    DirCase{"\\\\server/share\\dir", true}, DirCase{"\\\\server\\\\", false}, DirCase{"", false},
                    DirCase{"\\Games", false}, DirCase{"1:\\x", false}, DirCase{"C:\\a*b", false},
                    DirCase{"C:\\what?", false}, DirCase{"C:\\\"q\"", false}, DirCase{"C:\\<x>", false},
                    DirCase{"C:\\a|b", false}, DirCase{"C:\\\u0418\u0433\u0440\u044B", true}, DirCase{"   ", false}));

TEST(PickerStart, NearestExistingFolder) {
  const std::string temp = temp_folder();
  EXPECT_EQ(picker_start_folder(join_path(temp, "a\\b\\c")), std::string(without_trailing_separators(temp)));
  EXPECT_EQ(picker_start_folder("C:\\"), "C:\\");
  EXPECT_EQ(picker_start_folder(""), std::nullopt);
  EXPECT_EQ(picker_start_folder("Q:\\nothing\\here"), std::nullopt);
}


// /dir= names the folder of a first install in the folder field; an update
// shows the installed folder instead.
TEST_F(ScreensTest, ChosenFolderFillsTheFieldOfAFirstInstallOnly) {
  window_start.install_dir = "  E:\\Games\\Velmora DPS Meter";
  open(false);
  EXPECT_EQ(app.install_dir_text, "E:\\Games\\Velmora DPS Meter");
  EXPECT_TRUE(std::holds_alternative<phase::Form>(app.phase)) << "the window still asks";

  const std::string dir = join_path(user_folders().local_app_data, "Meter Here");
  make_folder(dir);
  write_bytes(join_path(dir, APP_EXE), "MZ");
  set_uninstall_string("InstallLocation", utf16_from_utf8(dir));
  open(false);
  EXPECT_EQ(app.install_dir_text, dir);
}

class PassiveTest : public ScreensTest {
 protected:
  void open_passive(bool uninstall_mode = false) {
    window_start.passive = true;
    open(uninstall_mode);
  }
  // The job of the first frame ends with the outcome; returns the requests
  // of the frame that takes it.
  WindowRequests job_ends(Status outcome) {
    EXPECT_EQ(background.size(), 1u);
    if (background.empty()) return {};
    {
      const std::lock_guard<std::mutex> guard(background.back().state->lock);
      background.back().state->outcome = std::move(outcome);
    }
    FrameInput input;
    input.now = 100.0;
    return frame(input);
  }
  WindowRequests frame_at(double at) {
    FrameInput input;
    input.now = at;
    return frame(input);
  }
};

TEST_F(PassiveTest, StartsTheJobAtOnceWithoutQuestionsAndFinishedClosesAfterTwoSeconds) {
  window_start.install_dir = "E:\\Games\\Velmora DPS Meter";
  open_passive();
  EXPECT_EQ(window_exit_code(app), 1u) << "nothing done yet";
  frame();
  EXPECT_EQ(count("job"), 1) << "the job starts with the first frame";
  EXPECT_EQ(count("find"), 0) << "the job deals with a running application, not the window";
  ASSERT_TRUE(std::holds_alternative<phase::Running>(app.phase));
  EXPECT_EQ(app.plan.request.install_dir, "E:\\Games\\Velmora DPS Meter");
  EXPECT_TRUE(app.plan.folder_chosen);
  EXPECT_TRUE(app.plan.request.desktop_shortcut);
  EXPECT_FALSE(shown("close")) << "no close button while it runs";
  EXPECT_TRUE(frame(FrameInput{.close_requested = true}).refuse_close);

  const WindowRequests taken = job_ends(Status::success());
  ASSERT_TRUE(std::holds_alternative<phase::Finished>(app.phase));
  EXPECT_FALSE(taken.close);
  EXPECT_EQ(taken.redraw_after, 0) << "the focus moved onto Done: the next frame draws it";
  EXPECT_DOUBLE_EQ(frame_at(100.0).redraw_after, PASSIVE_FINISHED_SECONDS) << "a frame comes when the time is up";
  EXPECT_EQ(window_exit_code(app), 0u);
  EXPECT_EQ(count("launch"), 0) << "no /run, no launch";
  EXPECT_FALSE(frame_at(101.0).close);
  EXPECT_FALSE(frame_at(101.9).close);
  EXPECT_TRUE(items.count("Done"));
  EXPECT_FALSE(items.count("Launch")) << "no questions on the Finished screen either";
  EXPECT_TRUE(frame_at(102.0).close);
  EXPECT_EQ(count("job"), 1) << "one job only";
}

TEST_F(PassiveTest, EnterEscapeOrAClickCloseTheFinishedScreenEarly) {
  for (const char* way : {"enter", "escape", "click"}) {
    background.clear();
    log.clear();
    window_start.run = true;
    open_passive();
    frame();
    job_ends(Status::success());
    EXPECT_EQ(count("launch"), 1) << "/run starts the application";
    WindowRequests r;
    if (way == std::string("enter")) r = key(true);
    if (way == std::string("escape")) r = key(false, true);
    if (way == std::string("click")) {
      ImGui::GetIO().MousePos = ImVec2(330, 300);
      frame();
      ImGui::GetIO().MouseDown[0] = true;
      r = frame();
      ImGui::GetIO().MouseDown[0] = false;
    }
    EXPECT_TRUE(r.close) << way;
  }
}

TEST_F(PassiveTest, FailureShowsItsCloseButtonForTenSecondsAndExitsOne) {
  open_passive();
  frame();
  job_ends(Status::failure("C:\\x\\velmora-dps-meter.exe: Access is denied. (os error 5)"));
  const auto* failure = std::get_if<phase::Failure>(&app.phase);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->text, "Something went wrong: C:\\x\\velmora-dps-meter.exe: Access is denied. (os error 5)");
  EXPECT_FALSE(frame_at(109.9).close) << "a failure shows for ten seconds";
  EXPECT_TRUE(frame_at(110.0).close) << "and then closes by itself";
  EXPECT_TRUE(items.count("Close"));
  EXPECT_EQ(window_exit_code(app), 1u);
  EXPECT_TRUE(click("Close").close);
}

TEST_F(PassiveTest, UninstallWithNothingInstalledShowsItAndExitsTwo) {
  open_passive(true);
  frame();
  EXPECT_EQ(count("job"), 0);
  const auto* failure = std::get_if<phase::Failure>(&app.phase);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->text, "Velmora DPS Meter is not installed on this computer.");
  EXPECT_EQ(window_exit_code(app), 2u);
  EXPECT_TRUE(key(true).close);
}

TEST_F(PassiveTest, UninstallRunsAtOnceAndEndsWithItsOutcome) {
  const std::string dir = join_path(user_folders().local_app_data, "Meter Here");
  set_uninstall_string("InstallLocation", utf16_from_utf8(dir));
  open_passive(true);
  frame();
  EXPECT_EQ(count("job"), 1);
  job_ends(Status::success());
  EXPECT_TRUE(std::holds_alternative<phase::Finished>(app.phase));
  EXPECT_EQ(window_exit_code(app), 0u);
  EXPECT_EQ(count("launch"), 0);
}

TEST_F(PassiveTest, NoThreadForTheJobIsAFailure) {
  worker_starts = false;
  open_passive();
  frame();
  EXPECT_TRUE(std::holds_alternative<phase::Failure>(app.phase));
  EXPECT_EQ(window_exit_code(app), 1u);
}

}  // namespace
}  // namespace setup
