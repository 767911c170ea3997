// The native window itself: a popup without a frame, centred on the primary
// monitor in that monitor's scale, with a system menu that offers only what
// the window can do. Its owner destroys it unless it is gone already.
#pragma once

#include <windows.h>

#include "sys/handles.h"
#include "ui/shell/shell.h"

namespace setup {

struct WindowTraits {
  using Raw = HWND;
  static Raw empty() { return nullptr; }
  static bool valid(Raw hwnd) { return hwnd != nullptr; }
  static void close(Raw hwnd) { DestroyWindow(hwnd); }
};
// The window procedure releases it when the window is destroyed by other
// means (WM_NCDESTROY), so it never destroys a window twice.
using UniqueWindow = UniqueOwner<WindowTraits>;

// The monitor's DPI scale (1 at 96 DPI); 1 where the system cannot say.
float dpi_scale_of_monitor(HMONITOR monitor);

// Creates the window of the class, options.width x options.height points at
// `scale`, clamped to the primary monitor when it is smaller. Hidden; none
// when the system refuses it.
UniqueWindow create_native_window(const wchar_t* window_class, const ShellOptions& options, float scale);

// The system menu (Alt+Space, the taskbar's) keeps Move, Minimize and Close:
// restoring, sizing and maximizing never apply.
void trim_system_menu(HWND hwnd);

}  // namespace setup
