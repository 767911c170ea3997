// The installer window's screens driven frame by frame on a headless ImGui
// context: the frame function the window runs, with the fonts brought up to
// date before each frame as the shell does, the machine's facts given and
// every system service replaced by a recorder. The window's tests, the
// layout test and the typing benchmark drive the screens through it.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"
#include "ui/kit/fonts.h"
#include "ui/screens/screens.h"

namespace testing_support {

struct ItemRect {
  ImVec2 min, max;
  ImVec2 centre() const { return ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2); }
};

// The folder a first install offers on the driven machine.
inline constexpr std::string_view DEFAULT_DIR = "C:\\Users\\player\\AppData\\Local\\Programs\\Velmora DPS Meter";

class ScreenDriver {
 public:
  // Makes the ImGui context (860 x 520, the window's style); the destructor
  // destroys it.
  ScreenDriver();
  ~ScreenDriver();
  ScreenDriver(const ScreenDriver&) = delete;
  ScreenDriver& operator=(const ScreenDriver&) = delete;

  // The window state as the window creates it, from `facts` and
  // `window_start`, with recording services and the language's fonts.
  void open(bool uninstall_mode, setup::Lang lang = setup::Lang::En);
  // The machine with the product installed in `dir`, registered with
  // `version` ("" for none), a desktop shortcut there or not.
  void installed_in(std::string dir, std::string version = {}, bool desktop_shortcut = true);

  // One frame: at `input.now`, or 0.02 s after the last one; the mouse
  // where it is; the window `window_size` points at `scale`.
  setup::WindowRequests frame(setup::FrameInput input = {});
  setup::WindowRequests key(bool enter, bool escape = false);
  // Moves the pointer onto the item and presses; the button goes up in the
  // caller's next frame, which is where the click counts. False when the
  // frame has no such item.
  bool press(const std::string& label);
  // A click on the item; the requests of the release frame.
  setup::WindowRequests click(const std::string& label);
  bool shown(const std::string& label);

  // The element of that name in the last frame, if any.
  const setup::UiElement* element(std::string_view name) const;
  // Log lines that start with `prefix`.
  std::ptrdiff_t count(std::string_view prefix) const;
  // The install or uninstall job ends with the outcome.
  void finish_job(setup::Status outcome);
  // The background job (closing the application, a /passive run) does its
  // work and ends.
  void finish_background_job();

  setup::FontSet fonts;
  setup::WindowStart window_start;  // how the window is started: /dir= and /passive
  setup::MachineFacts facts;        // a machine without the product
  setup::SetupApp app;
  ImVec2 window_size{860, 520};
  float scale = 1.0f;
  // The last frame's elements by their names (the drag areas are named by
  // their ImGui ids); the close button and the folder field by their ids
  // ("close", "install-folder"), as their shown names are other elements'
  // as well.
  std::map<std::string, ItemRect> items;

  // What the services were asked, one line each ("find <dir>", "start
  // <dir>", "launch <dir>", "pick <title> from <start>", "close <n>
  // <path>", "job").
  std::vector<std::string> log;
  std::vector<setup::WorkerJob> jobs;
  struct BackgroundJob {
    std::shared_ptr<setup::WorkerState> state;
    setup::Work work;
  };
  std::vector<BackgroundJob> background;
  // What the services answer.
  setup::RunningList running;
  std::optional<std::string> picked;
  std::string existing_path;    // the one path that exists
  std::set<std::string> folders;  // the folders that exist
  bool worker_starts = true;

  double now = 10.0;
  float frame_seconds = 1.0f / 60.0f;  // ImGui's time from one frame to the next

 private:
  setup::ScreenServices recording_services();
  void note_items();
};

}  // namespace testing_support
