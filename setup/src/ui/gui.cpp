#include "ui/gui.h"

#include <imgui.h>

#include <commctrl.h>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

#include "sys/existing_install.h"
#include "sys/folders.h"
#include "sys/named_mutex.h"
#include "sys/product.h"
#include "text/text.h"
#include "ui/access/accessibility.h"
#include "ui/kit/assets.h"
#include "ui/screens/folder_picker.h"
#include "ui/kit/fonts.h"
#include "ui/kit/images.h"
#include "ui/screens/screens.h"
#include "ui/shell/shell.h"
#include "ui/shell/startup_marks.h"
#include "ui/shell/texture_upload.h"
#include "sys/system_dlls.h"
#include "ui/kit/theme.h"

namespace setup {

namespace {

// The banner texture "hero". A picture that does not decode, or that the
// driver will not take, becomes 4 x 4 transparent pixels: the panel shows
// through instead of a white rectangle.
PictureTexture upload_hero(const ShellContext& gl) {
  const RgbaImage transparent{4, 4, std::vector<std::uint8_t>(64, 0)};
  if (const std::optional<RgbaImage> picture = decode_image(assets::banner_jpeg())) {
    if (auto texture = upload_picture(*picture, gl)) return *texture;
  }
  return upload_picture(transparent, gl).value_or(PictureTexture{});
}

void remove_native_frame(HWND hwnd) {
  using SetWindowSubclassFn = BOOL(WINAPI*)(HWND, SUBCLASSPROC, UINT_PTR, DWORD_PTR);
  if (const auto subclass = system_function<SetWindowSubclassFn>(L"comctl32.dll", "SetWindowSubclass")) {
    subclass(hwnd, SetupWindowProc, SETUP_SUBCLASS_ID, 0);
  }
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

struct InstallerWindow final : ShellApp {
  FontSet fonts;
  SetupApp app;
  std::uint32_t* exit_code = nullptr;  // start_gui's, kept up to date after every frame
  WindowAccessibility access;

  bool prepare_fonts(float scale, int texture_limit, bool texture_lost) override {
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if (texture_lost) {
      build_fonts(fonts, atlas, scale, texture_limit);
    } else {
      refresh_fonts(fonts, atlas, scale, texture_limit);
    }
    if (!std::exchange(fonts.rebuilt, false)) return false;
    fonts.patches.clear();  // in the pixels uploaded whole
    return true;
  }

  std::vector<AlphaPatch> take_glyph_patches() override { return std::exchange(fonts.patches, {}); }

  void frame(const FrameInput& input, WindowRequests& requests) override {
    FrameInput with_commands = input;
    with_commands.commands = take_commands(access);
    draw_frame(app, fonts, with_commands, requests);
    *exit_code = window_exit_code(app);
    const std::optional<double> progress_due =
        publish_frame(access, app.elements, ImGui::GetIO().DisplayFramebufferScale.x, app.elements_screen, input.now);
    if (progress_due) requests.redraw_in(*progress_due);
  }

  bool needs_another_frame() const override { return fonts.needs_rebuild; }

  std::optional<LRESULT> get_object(WPARAM wparam, LPARAM lparam) override {
    return answer_get_object(access, wparam, lparam);
  }

  void window_destroyed() override { disconnect(access); }

  ~InstallerWindow() override {
    disconnect(access);
    delete_texture(app.hero_texture.id);
  }
};

// The fonts as the shell's baking thread left them: baked for a scale, or not
// at all (out of memory there, or no thread).
struct BakedFonts {
  FontSet set;
  bool baked = false;
};

// The order of work once the window and its OpenGL context exist.
std::unique_ptr<ShellApp> create_app(const ShellContext& context, const WindowStart& start, Lang lang,
                                     BakedFonts& baked, std::uint32_t& exit_code) {
  auto window = std::make_unique<InstallerWindow>();
  window->exit_code = &exit_code;
  if (baked.baked) {                                   // fonts
    window->fonts = std::move(baked.set);
  } else {
    window->fonts = load_font_set(lang);
    build_fonts(window->fonts, *ImGui::GetIO().Fonts, context.scale, context.texture_limit);
  }
  startup_mark("fonts");
  theme::apply_style(ImGui::GetStyle());               // text styles, spacing, dark visuals
  remove_native_frame(context.hwnd);                   // frame removal
  ScreenServices services = system_services(start.uninstall_mode);  // initial state of the screens
  const HWND hwnd = context.hwnd;
  services.pick_folder = [hwnd](std::string_view title, std::optional<std::string> from) {
    return pick_folder(hwnd, title, from);
  };
  services.redraw = context.redraw;
  window->app = create_setup_app(start, lang, look_at_machine(start), std::move(services));
  exit_code = window_exit_code(window->app);
  window->access = make_window_accessibility(context.hwnd, context.redraw);
  // The first frame draws the folder in the field, or on the uninstall
  // screen in plain text.
  note_text(window->fonts, window->app.install_dir_text, FIELD_TEXT_SIZE);
  note_text(window->fonts, window->app.install_dir_text, text_style::plain().size);
  startup_mark("screens");
  window->app.hero_texture = upload_hero(context);  // banner picture
  startup_mark("banner");
  return window;
}

// How long a second start looks for the window of the first, which may
// still be opening it.
constexpr DWORD open_window_wait_ms = 5000;
constexpr DWORD open_window_poll_ms = 50;

// Brings the window of the earlier start to the front; false when none
// appeared within the wait.
bool bring_open_window_to_front() {
  for (DWORD waited = 0; waited < open_window_wait_ms; waited += open_window_poll_ms) {
    if (const HWND open = FindWindowW(SETUP_WINDOW_CLASS, nullptr)) {
      if (IsIconic(open)) ShowWindow(open, SW_RESTORE);
      SetForegroundWindow(open);
      return true;
    }
    Sleep(open_window_poll_ms);
  }
  return false;
}

}  // namespace

Expected<std::uint32_t> start_gui(const WindowStart& start) {
  const bool uninstall_mode = start.uninstall_mode;
  startup_mark("start");
  // One window at a time: a second start (a double-click too many, the
  // uninstaller while the setup is open) brings the open window to the front
  // and ends. The mutex stays open for as long as this window is.
  //
  // An earlier start that holds the mutex but shows no window within the
  // wait is stuck before its window (one that ended leaves no mutex behind):
  // the player who started this one would otherwise be left with no window
  // at all, so this start opens its own. Two windows are safe together: the
  // transaction lock keeps their jobs apart.
  const HeldOpenMutex window_open = hold_named_mutex_open(SETUP_WINDOW_MUTEX);
  if (window_open.already_existed && bring_open_window_to_front()) {
    if (!start.passive) return std::uint32_t{0};
    if (start.log) start.log->write({"another setup window is open: nothing was done"});
    return std::uint32_t{1};
  }
  const Lang lang = detect_language();
  ShellOptions options;
  options.title = std::string(DISPLAY_NAME) + " \u2014 " +
                  std::string(message_text(uninstall_mode ? Msg::TitleUninstall : Msg::TitleSetup, lang));
  options.icon = decode_image(assets::window_icon_png());
  BakedFonts fonts;
  options.bake_fonts = [&fonts, lang](ImFontAtlas& atlas, float scale) {
    try {
      fonts.set = load_font_set(lang);
      build_fonts(fonts.set, atlas, scale);
      fonts.baked = true;
    } catch (const std::exception&) {
      fonts.baked = false;  // baked again, where a failure is reported
    }
  };
  // A window that closes before its state exists did nothing: a failure for
  // /passive, whose job never ran.
  std::uint32_t exit_code = start.passive ? 1 : 0;
  const Status shown = run_shell(
      options, [&](const ShellContext& context) { return create_app(context, start, lang, fonts, exit_code); });
  if (!shown.ok()) return shown;
  return exit_code;
}

}  // namespace setup
