// The native window around the toolkit: a Win32 window without a frame,
// an OpenGL context (WGL), Dear ImGui's Win32 backend with its OpenGL 3
// renderer (or, where a context older than 3.0 or its shading language cannot
// run it, the fixed-function OpenGL 2 one, which needs only OpenGL 1.1),
// and a message loop that sleeps until input, a timer or a redraw request
// arrives. Timers and redraw requests are drawn inside the system's modal
// loops (a window move) too. A start that fails at any step leaves nothing
// behind: no window, class, icon or OpenGL context.
//
// Sizes are logical points: the shell hands ImGui a display of 860 x 520
// points with the monitor's DPI scale as its framebuffer scale, converts the
// pointer into points, and asks the application to rebake its fonts when the
// scale changes (WM_DPICHANGED). Code above the shell does no DPI arithmetic.
//
// The shell also keeps the window's part of the system's accessibility:
// Tab and Shift+Tab go to the window's own focus order (ui/access/focus.h),
// never to ImGui; Alt+Space opens the system menu; the palette follows the
// high-contrast setting (ui/kit/theme.h), read at the start and on
// WM_SETTINGCHANGE and WM_SYSCOLORCHANGE; and the system caret and the input
// method follow the folder field's caret while the window has the focus
// (ui/access/text_caret.h).
//
// ui/shell may use ui/access, ui/kit, sys and base; never the screens, which
// reach it through ShellApp.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "ui/kit/images.h"
#include "ui/kit/frame.h"

struct ImFontAtlas;

namespace setup {

// The class of the one window, by which another start of the program finds it.
inline constexpr wchar_t SETUP_WINDOW_CLASS[] = L"VelmoraDpsMeterSetup";

// The application object the shell calls; one per window.
struct ShellApp {
  virtual ~ShellApp() = default;
  // Called between frames with the DPI scale and the side of the largest
  // texture the renderer takes; returns whether the fonts had to be rebuilt
  // (the shell then uploads the new atlas whole, and frees its pixels).
  // Glyphs added to the atlas without a rebuild are taken with
  // take_glyph_patches. With `texture_lost` (the renderer refused the last
  // upload, and the texture's contents went with it) the fonts are built
  // again whatever they hold, and it returns true.
  virtual bool prepare_fonts(float scale, int texture_limit, bool texture_lost) = 0;
  // The glyphs added to the atlas since it was last uploaded, for the
  // texture; none after a rebuild.
  virtual std::vector<AlphaPatch> take_glyph_patches() { return {}; }
  virtual void frame(const FrameInput& input, WindowRequests& requests) = 0;
  // True when the last frame drew something it could not draw right yet
  // (a character new to the fonts).
  virtual bool needs_another_frame() const = 0;
  // The answer to WM_GETOBJECT, or nothing for the system's own.
  virtual std::optional<LRESULT> get_object(WPARAM, LPARAM) { return std::nullopt; }
  // The native window is being destroyed; nothing reaches the application
  // through it any more.
  virtual void window_destroyed() {}
};

struct ShellContext {
  HWND hwnd = nullptr;
  float scale = 1.0f;
  int texture_limit = 0;   // GL_MAX_TEXTURE_SIZE
  bool npot_textures = false;  // textures of any size, not only powers of two
  bool clamp_to_edge = false;  // GL_CLAMP_TO_EDGE (OpenGL 1.2)
  RedrawHandle redraw;
};

// Bakes the window's fonts into the atlas for a DPI scale. It runs on a
// thread of its own while the OpenGL context is made (the slowest steps of
// opening the window), before the window's ImGui context exists, so it may
// use nothing of ImGui but the atlas.
using BakeFonts = std::function<void(ImFontAtlas& atlas, float scale)>;

struct ShellOptions {
  std::string title;
  float width = 860, height = 520;  // logical points
  std::optional<RgbaImage> icon;
  BakeFonts bake_fonts;  // optional
};

using CreateShellApp = std::function<std::unique_ptr<ShellApp>(const ShellContext&)>;

// Opens the window, calls create once the window and its OpenGL context
// exist, then runs until the window has closed. Fails when the window or the
// OpenGL context cannot be made, or neither renderer can draw with it.
Status run_shell(const ShellOptions& options, const CreateShellApp& create);

// The subclass procedure that removes the native frame: WM_NCCALCSIZE with
// wParam set answers 0 (the client area is the whole window), and hit tests
// that land on caption buttons become HTCLIENT.
LRESULT CALLBACK SetupWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR id, DWORD_PTR data);
inline constexpr UINT_PTR SETUP_SUBCLASS_ID = 0xA10F;

}  // namespace setup
