#include "ui/shell/native_window.h"

#include <algorithm>
#include <cmath>

#include "base/utf.h"
#include "sys/system_dlls.h"

namespace setup {

namespace {

using DefSubclassProcFn = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);

DefSubclassProcFn def_subclass_proc() {
  static const auto fn = system_function<DefSubclassProcFn>(L"comctl32.dll", "DefSubclassProc");
  return fn;
}

}  // namespace

float dpi_scale_of_monitor(HMONITOR monitor) {
  using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
  static const auto fn = system_function<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
  UINT x = 96, y = 96;
  if (!fn || FAILED(fn(monitor, 0 /* MDT_EFFECTIVE_DPI */, &x, &y)) || x == 0) return 1.0f;
  return static_cast<float>(x) / 96.0f;
}

UniqueWindow create_native_window(const wchar_t* window_class, const ShellOptions& options, float scale) {
  // Centred on the primary monitor; clamped to the monitor when it is
  // smaller than the window.
  const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  int width = static_cast<int>(std::lround(options.width * scale));
  int height = static_cast<int>(std::lround(options.height * scale));
  if (GetMonitorInfoW(primary, &info)) {
    const int mw = info.rcMonitor.right - info.rcMonitor.left, mh = info.rcMonitor.bottom - info.rcMonitor.top;
    if (mw > 0 && mh > 0) {
      width = std::min(width, mw);
      height = std::min(height, mh);
      x = info.rcMonitor.left + (mw - width) / 2;
      y = info.rcMonitor.top + (mh - height) / 2;
    }
  }
  // A popup window: no caption, no border, no maximize box, not resizable;
  // the system menu and minimize box keep the taskbar's commands working.
  return UniqueWindow(CreateWindowExW(WS_EX_APPWINDOW, window_class, utf16_from_utf8(options.title).c_str(),
                                      WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, x, y, width, height, nullptr, nullptr,
                                      GetModuleHandleW(nullptr), nullptr));
}

void trim_system_menu(HWND hwnd) {
  if (const HMENU menu = GetSystemMenu(hwnd, FALSE)) {
    for (const UINT command : {SC_RESTORE, SC_SIZE, SC_MAXIMIZE}) DeleteMenu(menu, command, MF_BYCOMMAND);
  }
}

LRESULT CALLBACK SetupWindowProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR) {
  const auto next = def_subclass_proc();
  if (msg == WM_NCCALCSIZE && wparam != 0) return 0;
  const LRESULT answer = next ? next(hwnd, msg, wparam, lparam) : DefWindowProcW(hwnd, msg, wparam, lparam);
  if (msg == WM_NCHITTEST) {
    switch (answer) {
      case HTSYSMENU: case HTMINBUTTON: case HTMAXBUTTON: case HTCLOSE: case HTHELP:
        return HTCLIENT;
      default:
        break;
    }
  }
  return answer;
}

}  // namespace setup
