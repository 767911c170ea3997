#include "support/screen_driver.h"

#include <imgui_internal.h>

#include <algorithm>
#include <mutex>

#include "ui/kit/theme.h"

namespace testing_support {

using namespace setup;

ScreenDriver::ScreenDriver() {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = window_size;
  theme::apply_style(ImGui::GetStyle());
  facts.plan.request = InstallRequest{std::string(DEFAULT_DIR), true};
}

ScreenDriver::~ScreenDriver() { ImGui::DestroyContext(); }

ScreenServices ScreenDriver::recording_services() {
  ScreenServices s;
  s.check_folder = check_install_folder;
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
  s.is_folder = [this](std::string_view path) { return folders.count(std::string(path)) > 0; };
  s.redraw = [] {};
  return s;
}

void ScreenDriver::open(bool uninstall_mode, Lang lang) {
  fonts = load_font_set(lang);
  window_start.uninstall_mode = uninstall_mode;
  app = create_setup_app(window_start, lang, facts, recording_services());
}

void ScreenDriver::installed_in(std::string dir, std::string version, bool desktop_shortcut) {
  facts.existing = ExistingInstall{dir, std::move(version)};
  facts.plan = InstallPlan{InstallRequest{dir, desktop_shortcut}, false, std::nullopt};
  facts.uninstall_target = std::move(dir);
}

WindowRequests ScreenDriver::frame(FrameInput input) {
  ImGuiIO& io = ImGui::GetIO();
  if (refresh_fonts(fonts, *io.Fonts, scale)) {
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  io.DisplaySize = window_size;
  io.DisplayFramebufferScale = ImVec2(scale, scale);
  io.DeltaTime = frame_seconds;
  now += 0.02;
  input.now = input.now > 0 ? input.now : now;
  input.window_size = window_size;
  ImGui::NewFrame();
  WindowRequests requests;
  draw_frame(app, fonts, input, requests);
  ImGui::Render();
  note_items();
  return requests;
}

void ScreenDriver::note_items() {
  items.clear();
  ImGuiWindow* window = ImGui::FindWindowByName("setup");
  std::map<ImGuiID, std::string> by_id;
  by_id[window->GetID("close")] = "close";
  by_id[window->GetID("##install-folder")] = "install-folder";
  for (const UiElement& e : app.elements) {
    const auto known = by_id.find(e.id);
    items.emplace(known != by_id.end() && e.id != 0 ? known->second : e.name, ItemRect{e.min, e.max});
  }
}

WindowRequests ScreenDriver::key(bool enter, bool escape) {
  FrameInput input;
  input.enter_presses = enter ? 1 : 0;
  input.escape_presses = escape ? 1 : 0;
  return frame(input);
}

bool ScreenDriver::press(const std::string& label) {
  frame();
  const bool found = items.count(label) > 0;
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = items[label].centre();
  frame();
  io.MouseDown[0] = true;
  frame();
  io.MouseDown[0] = false;
  return found;
}

WindowRequests ScreenDriver::click(const std::string& label) {
  press(label);
  return frame();
}

bool ScreenDriver::shown(const std::string& label) {
  frame();
  return items.count(label) > 0;
}

const UiElement* ScreenDriver::element(std::string_view name) const {
  for (const UiElement& e : app.elements) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

std::ptrdiff_t ScreenDriver::count(std::string_view prefix) const {
  return std::count_if(log.begin(), log.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
}

void ScreenDriver::finish_job(Status outcome) {
  if (jobs.empty()) return;
  const std::lock_guard<std::mutex> guard(jobs.back().state->lock);
  jobs.back().state->outcome = std::move(outcome);
}

void ScreenDriver::finish_background_job() {
  if (background.empty()) return;
  struct Quiet final : ProgressSink {
    void report(float, Msg) override {}
  } sink;
  Status result = background.back().work(sink);
  const std::lock_guard<std::mutex> guard(background.back().state->lock);
  background.back().state->outcome = std::move(result);
}

}  // namespace testing_support
