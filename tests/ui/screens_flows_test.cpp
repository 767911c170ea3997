// The installer window's screens from start to end, driven frame by frame
// with the machine's facts given (support/screen_driver.h): what each phase
// shows, what its buttons and the folder picker do, the order a frame
// carries out its actions in.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <limits>
#include <mutex>

#include "base/path.h"
#include "base/utf.h"
#include "support/fixtures.h"
#include "sys/product.h"
#include "ui/access/access_model.h"
#include "ui/screens_fixture.h"

namespace setup {
namespace {

using namespace testing_support;

// What a screen reader hears of the frames, told as the window tells it
// after each: the focus and the alerts, by the names of their elements.
struct Listener {
  std::optional<AccessSnapshot> last;
  AnnouncedProgress progress;
  std::vector<std::string> heard;

  void hear(const SetupApp& app, double now) {
    AccessSnapshot shown = snapshot_of(app.elements, 1.0f, app.elements_screen);
    for (const AccessChange& c : changes_between(last ? &*last : nullptr, shown, now, progress)) {
      const AccessNode* node = node_of(shown, c.child);
      const std::string name = node ? node->element.name : "(gone)";
      if (c.kind == AccessChangeKind::Focused) heard.push_back("focus " + name);
      if (c.kind == AccessChangeKind::Alerted) heard.push_back("alert " + name);
    }
    last = std::move(shown);
  }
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
  const std::string dir = "D:\\Meter Here";
  installed_in(dir, "2.8.0", false);
  open(false);
  EXPECT_EQ(app.install_dir_text, dir);
  EXPECT_FALSE(app.desktop_shortcut) << "no desktop shortcut now, so none after the update";
  frame();
  EXPECT_TRUE(items.count("Update"));
  EXPECT_FALSE(items.count("Install"));
}

// /dir= names the folder of a first install in the folder field; an update
// shows the installed folder instead: the field shows the plan the window
// made of the machine's facts.
TEST_F(ScreensTest, ChosenFolderFillsTheFieldOfAFirstInstallOnly) {
  const UserFolders nowhere{"Q:\\local", "Q:\\roaming", "Q:\\programs", "Q:\\desktop"};
  window_start.install_dir = "  E:\\Games\\Velmora DPS Meter";
  facts.plan = plan_install(std::nullopt, nowhere, window_start.install_dir);
  open(false);
  EXPECT_EQ(app.install_dir_text, "E:\\Games\\Velmora DPS Meter");
  EXPECT_TRUE(std::holds_alternative<phase::Form>(app.phase)) << "the window still asks";

  const ExistingInstall installed{"D:\\Meter Here", "2.8.0"};
  facts.existing = installed;
  facts.plan = plan_install(installed, nowhere, window_start.install_dir);
  open(false);
  EXPECT_EQ(app.install_dir_text, installed.install_dir);
}

// The screens' texts as the window draws them, read back from the frame's
// elements: the update heading carries the payload's version, the note the
// registered one (and is left out when none is registered), and the progress
// screen's status line follows the job's step.
TEST_F(ScreensTest, TextsShowTheVersionsAndTheStep) {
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
    const char* registered;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"2.8.0", {heading, intro, "Version 2.8.0 is installed now. Your settings will be kept.", "Install folder"}},
      {"", {heading, intro, "Install folder"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.registered);
    installed_in("D:\\Meter Here", c.registered);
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
  EXPECT_EQ(bar->value, "90 %, Registering with Windows");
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
      if (e.name == name && (e.states & element_state::Focusable)) return e.id;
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

TEST_F(ScreensTest, UninstallConfirmationPassesTheUserDataChoice) {
  const std::string dir = "D:\\Uninstall Me";
  facts.uninstall_target = dir;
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
  facts.uninstall_target = "D:\\Hold The Session";
  const struct {
    bool uninstall;
    Lang lang;
    Msg heading;
  } cases[] = {{false, Lang::En, Msg::Installing}, {false, Lang::Fr, Msg::Installing}, {true, Lang::De, Msg::Uninstalling}};
  for (const auto& c : cases) {
    const std::string reason(message_text(c.heading, c.lang));
    SCOPED_TRACE(reason);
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

TEST_F(ScreensTest, PickFolderStartsInTheNearestExistingFolderAndAppendsTheProductName) {
  open(false);
  const std::string local = "C:\\Users\\player\\AppData\\Local";
  folders = {local};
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

TEST(PickerStart, NearestExistingFolder) {
  const auto is_folder = [](std::string_view path) { return path == "C:\\" || path == "C:\\temp"; };
  EXPECT_EQ(picker_start_folder("C:\\temp\\a\\b\\c", is_folder), "C:\\temp");
  EXPECT_EQ(picker_start_folder("C:\\temp\\\\a\\", is_folder), "C:\\temp");
  EXPECT_EQ(picker_start_folder("C:\\", is_folder), "C:\\");
  EXPECT_EQ(picker_start_folder("C:\\other", is_folder), "C:\\");
  EXPECT_EQ(picker_start_folder("", is_folder), std::nullopt);
  EXPECT_EQ(picker_start_folder("Q:\\nothing\\here", is_folder), std::nullopt);
}

// The system's answer to where the picker may start: a folder, not a file,
// not a name that leads nowhere.
TEST(PickerStart, TheSystemSaysWhatIsAFolder) {
  const ScreenServices system = system_services();
  const std::string temp(without_trailing_separators(temp_folder()));
  const std::string file = join_path(temp, "picker-start-file.txt");
  write_bytes(file, "x");
  EXPECT_TRUE(system.is_folder(temp));
  EXPECT_TRUE(system.is_folder("C:\\"));
  EXPECT_FALSE(system.is_folder(file));
  EXPECT_FALSE(system.is_folder(join_path(temp, "no-such-folder")));
  DeleteFileW(utf16_from_utf8(file).c_str());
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

// Each screen is told once, when it appears: the form's focus with the
// window, the bar's when the job starts, Done's and the result at the end.
// The frame that presses Install is still the form's, although the press
// has already moved the window on to the next screen.
TEST_F(ScreensTest, AnInstallTellsEachScreenOnceAsItAppears) {
  const struct {
    const char* how;
    bool enter;
  } ways[] = {{"Enter", true}, {"a default action", false}};
  for (const auto& way : ways) {
    SCOPED_TRACE(way.how);
    jobs.clear();
    open(false);
    Listener reader;
    const auto show = [&](FrameInput input = {}) {
      frame(std::move(input));
      reader.hear(app, now);
    };
    show();
    show();
    FrameInput press;
    if (way.enter) {
      press.enter_presses = 1;
    } else {
      press.commands.push_back(ElementCommand{element("Install")->id, ElementCommandKind::Press});
    }
    show(press);
    ASSERT_TRUE(std::holds_alternative<phase::Running>(app.phase));
    show();
    show();
    finish_job(Status::success());
    show();
    show();
    const std::string result = "Velmora DPS Meter by Orvik " + std::string(PAYLOAD_VERSION) + " is installed.";
    EXPECT_EQ(reader.heard,
              (std::vector<std::string>{"focus Install", "focus Installing\u2026", "focus Done", "alert " + result}));
  }
}

// While another window has the keyboard focus no element has it, so the
// focus is told again when the window gets it back.
TEST_F(ScreensTest, TheFocusIsToldAgainWhenTheWindowGetsItBack) {
  open(false);
  Listener reader;
  const auto show = [&](bool window_focused) {
    FrameInput input;
    input.window_focused = window_focused;
    frame(input);
    reader.hear(app, now);
  };
  show(true);
  show(false);
  EXPECT_FALSE(reader.last && focused_node(*reader.last)) << "no element focused in the background";
  show(false);
  show(true);
  EXPECT_EQ(reader.heard, (std::vector<std::string>{"focus Install", "focus Install"}));
  EXPECT_TRUE(element("Install")->states & element_state::Focused);
}

}  // namespace
}  // namespace setup
