// The window's side of the one job: the folder field says why a folder is
// refused, the window's job runs the checks and the plan of every front
// end, and the Finished screen names the folder the job really used; with
// /passive a failure closes the window by itself.
#include <gtest/gtest.h>
#include <imgui.h>

#include "base/path.h"
#include "install/install.h"
#include "support/fixtures.h"
#include "support/product_test.h"
#include "sys/files.h"
#include "sys/product.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/screens/screens.h"

namespace setup {
namespace {

using namespace testing_support;

// A window drawn headless, frame by frame, with services that record.
class WindowJobTest : public ProductTest {
 protected:
  // The ImGui context has to exist before GetIO or GetStyle is called. With no real window behind
  // it, the display size is set by hand; a null IniFilename keeps ImGui from writing its settings
  // file.
  void SetUp() override {
    ProductTest::SetUp();
    ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::GetIO().DisplaySize = ImVec2(860, 520);
    theme::apply_style(ImGui::GetStyle());
  }
  void TearDown() override {
    ImGui::DestroyContext();
    ProductTest::TearDown();
  }

  // Replaces the app with a fresh one but leaves jobs, background, launched and checks as they
  // were, so a test that opens more than once resets what it counts.
  void open(WindowStart start = {}) {
    fonts = load_font_set(Lang::En);
    ScreenServices s;
    s.find_running_app = [](std::string_view) { return RunningList{}; };
    s.close_running_app = [](const RunningList&, std::string_view) {};
    s.launch_app = [this](std::string_view folder) { launched.push_back(std::string(folder)); };
    // Nothing runs here: the job is kept and success returned, and a test then plays the worker by
    // writing to the job's state.
    s.start_worker = [this](WorkerJob job) {
      jobs.push_back(std::move(job));
      return Status::success();
    };
    s.start_job = [this](std::shared_ptr<WorkerState> state, RedrawHandle, Work work) {
      background.push_back({std::move(state), std::move(work)});
      return Status::success();
    };
    s.pick_folder = [](std::string_view, std::optional<std::string>) { return std::optional<std::string>(); };
    s.path_exists = [](std::string_view) { return false; };
    // Reads issue at each call, so a test sets it before the frame that looks at the folder.
    s.check_folder = [this](std::string_view text) {
      ++checks;
      return FolderCheck{issue, std::string(text)};
    };
    s.redraw = [] {};
    app = create_setup_app(start, Lang::En, look_at_machine(start), std::move(s));
  }

  // Draws one frame and returns what the app asked of the window. A time above zero is used as it
  // is and leaves now alone; otherwise now moves on by 0.02 s. The drawing has to sit between
  // NewFrame and Render.
  WindowRequests frame(double at = 0) {
    // There is no renderer to fetch the font texture, so asking for its pixels here makes ImGui
    // build the atlas before NewFrame.
    if (fonts.needs_rebuild) {
      build_fonts(fonts, *ImGui::GetIO().Fonts, 1.0f);
      unsigned char* pixels = nullptr;
      int w = 0, h = 0;
      ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ImGui::GetIO().DeltaTime = 1.0f / 60.0f;
    ImGui::NewFrame();
    FrameInput input;
    input.now = at > 0 ? at : (now += 0.02);
    WindowRequests requests;
    draw_frame(app, fonts, input, requests);
    ImGui::Render();
    return requests;
  }

  // Finds the first element with the role, and with the name unless that is empty; null if there
  // is none. The pointer goes into app.elements, so it is good only until that vector changes.
  const UiElement* element(ElementRole role, std::string_view name = {}) const {
    for (const UiElement& e : app.elements) {
      if (e.role == role && (name.empty() || e.name == name)) return &e;
    }
    return nullptr;
  }

  FontSet fonts;
  SetupApp app;
  FolderIssue issue = FolderIssue::None;
  int checks = 0;
  std::vector<WorkerJob> jobs;
  struct Background {
    std::shared_ptr<WorkerState> state;
    Work work;
  };
  std::vector<Background> background;
  std::vector<std::string> launched;
  double now = 10.0;
};

TEST_F(WindowJobTest, EachReasonShowsUnderTheFieldAndIsTheFieldsDescription) {
  for (const FolderIssue why : {FolderIssue::NotFullPath, FolderIssue::BadCharacter, FolderIssue::TooLong,
                                FolderIssue::NeverInstallFolder, FolderIssue::OthersFiles}) {
    issue = why;
    checks = 0;
    // A new app for each reason starts with no earlier answer, so the first frame has to ask
    // check_folder once; the second frame has the same text and must not ask again.
    open();
    frame();
    const std::string_view reason = message_text(folder_issue_message(why), Lang::En);
    const UiElement* field = element(ElementRole::Field);
    const UiElement* line = element(ElementRole::Text, reason);
    ASSERT_TRUE(field && line) << reason;
    EXPECT_EQ(field->description, reason);
    EXPECT_GE(line->min.y, field->max.y) << "under the field";
    EXPECT_LE(line->min.x, field->min.x + 0.5f);
    EXPECT_TRUE(element(ElementRole::Button, "Install")->states & element_state::Unavailable);
    frame();
    EXPECT_EQ(checks, 1) << "looked at once for the text, not every frame";
  }
  issue = FolderIssue::None;
  open();
  frame();
  EXPECT_EQ(element(ElementRole::Field)->description, "");
  EXPECT_FALSE(element(ElementRole::Button, "Install")->states & element_state::Unavailable);
  // Runs through the whole message table instead of the five reasons above, so any folder reason
  // left on the screen is found.
  for (std::size_t m = 0; m < MESSAGE_COUNT; ++m) {
    if (is_folder_reason(static_cast<Msg>(m))) {
      EXPECT_FALSE(element(ElementRole::Text, message_text(static_cast<Msg>(m), Lang::En))) << "no reason, no line";
    }
  }
}

// The job ends where it really installed (another setup's installation
// found under the lock): the Finished screen and the launch name that folder.
TEST_F(WindowJobTest, FinishedNamesTheFolderTheJobReallyUsed) {
  open();
  frame();
  app.install_dir_text = "E:\\Asked For";
  frame();
  app.elements.clear();
  ImGui::GetIO().MousePos = ImVec2(0, 0);
  // Install, by Enter on the primary button.
  ImGui::NewFrame();
  // Built by hand because frame() passes no key presses; it moves the shared now on, so that the
  // app's time does not stand still or go back.
  FrameInput input;
  input.now = now += 0.02;
  input.enter_presses = 1;
  WindowRequests requests;
  draw_frame(app, fonts, input, requests);
  ImGui::Render();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].install_dir, "E:\\Asked For");
  EXPECT_EQ(jobs[0].lang, Lang::En);
  {
    // The test stands in for the worker: folder and outcome are written under one hold of the
    // lock, so a reader that takes it cannot see the outcome with the old folder.
    const std::lock_guard<std::mutex> guard(jobs[0].state->lock);
    jobs[0].state->install_dir = "D:\\Where It Was";
    jobs[0].state->outcome = Status::success();
  }
  frame();
  ASSERT_TRUE(std::holds_alternative<phase::Finished>(app.phase));
  EXPECT_TRUE(element(ElementRole::Text, "D:\\Where It Was"));
  EXPECT_EQ(launched, std::vector<std::string>{"D:\\Where It Was"});
}

// The window's job is the one of every front end: a refused folder fails
// before anything is written, and with the product installed elsewhere the
// job updates that installation instead of making a second one.
TEST_F(WindowJobTest, TheWindowsJobChecksTheFolderAndPlansUnderTheLock) {
  WorkerJob refused{"C:\\Users", false, false, true, std::make_shared<WorkerState>(), nullptr, Lang::En};
  // Replaces the folder given above with one spelled through two ".." steps, which has to be
  // refused as well.
  refused.install_dir = join_path(folders.local_app_data, "..\\..");
  RecordingSink sink;
  const Status failed = run_job_transaction(refused, sink);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), refused_folder_text(refused.install_dir, FolderIssue::NeverInstallFolder, Lang::En));
  EXPECT_TRUE(sink.reports.empty());
  EXPECT_FALSE(uninstall_key_exists());

  // The product is first installed in dir; the job then asks for another folder, and the folder in
  // its state shows which one it used.
  RecordingSink first;
  ASSERT_TRUE(run_install({dir, true}, first).ok());
  const std::string asked = join_path(folders.local_app_data, "Asked For");
  WorkerJob job{asked, false, false, false, std::make_shared<WorkerState>(), nullptr, Lang::En};
  ASSERT_TRUE(run_job_transaction(job, sink).ok());
  EXPECT_FALSE(exists(asked));
  EXPECT_EQ(job_done(*job.state).install_dir, dir);
  EXPECT_FALSE(exists(desktop_shortcut_path(folders))) << "the window's own choice holds";
}

TEST_F(WindowJobTest, PassiveFailureClosesAfterTenSecondsOrAtEnterOrEscape) {
  for (const char* way : {"time", "enter", "escape"}) {
    SCOPED_TRACE(way);
    // open() keeps earlier entries, so the list is emptied for the size check below to count this
    // round alone.
    background.clear();
    WindowStart start;
    start.passive = true;
    open(start);
    frame();
    ASSERT_EQ(background.size(), 1u);
    {
      const std::lock_guard<std::mutex> guard(background[0].state->lock);
      background[0].state->outcome = Status::failure("disk full");
    }
    // This frame turns the stored outcome into the Failure phase, and the ten seconds count from
    // its time: 109.9 is too early, 110.0 closes.
    EXPECT_FALSE(frame(100.0).close);
    ASSERT_TRUE(std::holds_alternative<phase::Failure>(app.phase));
    const WindowRequests waiting = frame(100.0);
    EXPECT_DOUBLE_EQ(waiting.redraw_after, PASSIVE_FAILURE_SECONDS) << "a frame comes when the time is up";
    if (way == std::string("time")) {
      EXPECT_FALSE(frame(109.9).close);
      EXPECT_TRUE(frame(110.0).close);
    } else {
      ImGui::NewFrame();
      FrameInput input;
      // Only one second into the wait, so a close here can come only from the key.
      input.now = 101.0;
      input.enter_presses = way == std::string("enter");
      input.escape_presses = way == std::string("escape");
      WindowRequests requests;
      draw_frame(app, fonts, input, requests);
      ImGui::Render();
      EXPECT_TRUE(requests.close);
    }
    EXPECT_EQ(window_exit_code(app), 1u);
  }
}

// With nothing installed /uninstall /passive shows so, and ends by itself
// too, with its own exit code.
TEST_F(WindowJobTest, PassiveNothingToUninstallClosesAfterTenSecondsWithTwo) {
  WindowStart start;
  start.passive = true;
  start.uninstall_mode = true;
  open(start);
  // No outcome has to be written here: the wait counts from this first frame at 50.0 and so ends
  // at 60.0.
  EXPECT_FALSE(frame(50.0).close);
  EXPECT_FALSE(frame(59.9).close);
  EXPECT_TRUE(frame(60.0).close);
  EXPECT_EQ(window_exit_code(app), 2u);
}

}  // namespace
}  // namespace setup
