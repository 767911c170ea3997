// Velmora DPS Meter, stand-in build.
//
// A small, real Windows program that behaves as the installed application
// does towards its setup program: it holds the instance mutex while it runs,
// it exits promptly when the quit event is set, and a second start leaves the
// running copy alone. Its window shows the product name, version and the
// folder it runs from, so a launch by the installer is visible. When the
// variable VELMORA_STAND_IN_REPORT names a file, it writes its working folder
// and its command line there (UTF-8, a line each), so the tests of the
// installer's launch can see how it was started.
#include <windows.h>

#include <string>

#include "sys/product.h"

namespace {

constexpr wchar_t window_class[] = L"VelmoraDpsMeterStandIn";
constexpr wchar_t window_title[] = L"Velmora DPS Meter " VELMORA_VERSION_TEXT;

std::wstring running_folder() {
  wchar_t path[MAX_PATH * 4] = {};
  const DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
  std::wstring folder(path, n < std::size(path) ? n : 0);
  const auto sep = folder.find_last_of(L"\\/");
  return sep == std::wstring::npos ? folder : folder.substr(0, sep);
}

std::string utf8(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

void report_how_started() {
  wchar_t report[MAX_PATH * 4] = {};
  const DWORD length = GetEnvironmentVariableW(L"VELMORA_STAND_IN_REPORT", report, static_cast<DWORD>(std::size(report)));
  if (length == 0 || length >= std::size(report)) return;
  wchar_t folder[MAX_PATH * 4] = {};
  const DWORD folder_length = GetCurrentDirectoryW(static_cast<DWORD>(std::size(folder)), folder);
  const std::string text = utf8(std::wstring(folder, folder_length < std::size(folder) ? folder_length : 0)) + "\n" +
                           utf8(GetCommandLineW()) + "\n";
  HANDLE file = CreateFileW(report, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(file);
}

void paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  HBRUSH background = CreateSolidBrush(RGB(0x14, 0x16, 0x1c));
  FillRect(dc, &r, background);
  DeleteObject(background);
  SetBkMode(dc, TRANSPARENT);

  HFONT title = CreateFontW(-26, 0, 0, 0, FW_SEMIBOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                            CLEARTYPE_QUALITY, 0, L"Segoe UI");
  HFONT body = CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0,
                           CLEARTYPE_QUALITY, 0, L"Segoe UI");
  HGDIOBJ old = SelectObject(dc, title);
  SetTextColor(dc, RGB(0xf2, 0xf2, 0xf2));
  RECT line{24, 20, r.right - 24, 56};
  DrawTextW(dc, L"Velmora DPS Meter", -1, &line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, body);
  SetTextColor(dc, RGB(0xe0, 0x8a, 0x3c));
  line = {24, 60, r.right - 24, 80};
  DrawTextW(dc, L"Version " VELMORA_VERSION_TEXT L" \x2014 waiting for Velmora Legacy", -1, &line, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
  SetTextColor(dc, RGB(0x9a, 0x9e, 0xa8));
  const std::wstring folder = running_folder();
  line = {24, 92, r.right - 24, r.bottom - 12};
  DrawTextW(dc, folder.c_str(), -1, &line, DT_LEFT | DT_WORDBREAK | DT_PATH_ELLIPSIS | DT_NOPREFIX);
  SelectObject(dc, old);
  DeleteObject(title);
  DeleteObject(body);
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT:
      paint(hwnd);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

HWND create_window(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = window_proc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = window_class;
  RegisterClassExW(&wc);
  const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT r{0, 0, 420, 150};
  AdjustWindowRect(&r, style, FALSE);
  return CreateWindowExW(0, window_class, window_title, style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                         r.bottom - r.top, nullptr, nullptr, instance, nullptr);
}

// Runs the window until it is closed or the quit event is set.
int run(HWND hwnd, HANDLE quit) {
  for (;;) {
    const DWORD woke = MsgWaitForMultipleObjects(1, &quit, FALSE, INFINITE, QS_ALLINPUT);
    if (woke == WAIT_OBJECT_0) {
      DestroyWindow(hwnd);  // posts WM_QUIT through WM_DESTROY
    }
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return static_cast<int>(msg.wParam);
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
  report_how_started();
  HANDLE mutex = CreateMutexW(nullptr, FALSE, setup::INSTANCE_MUTEX_W);
  if (!mutex) return 1;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    // One copy at a time: bring the running one forward and leave.
    if (HWND other = FindWindowW(window_class, nullptr)) SetForegroundWindow(other);
    CloseHandle(mutex);
    return 0;
  }
  HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, setup::QUIT_EVENT_W);
  if (quit) ResetEvent(quit);  // an event left set by an earlier request must not end this run
  HWND hwnd = create_window(instance);
  int code = 1;
  if (hwnd && quit) {
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    code = run(hwnd, quit);
  }
  if (quit) CloseHandle(quit);
  CloseHandle(mutex);
  return code;
}
