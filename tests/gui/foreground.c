/* Waits for the window a test is about to type into. Under Wine, as on
   Windows, key presses go to the foreground window's thread, whatever X
   window the pointer is over, so a test that types must know who has the
   foreground.

     foreground <title prefix> [seconds]
       waits until the foreground window's title starts with the prefix
     foreground --shown <title> [seconds]
       waits until a window with exactly this title is visible and its
       process has gone idle: a window that takes the foreground when it
       first shows has done so by then

   Exits with 0 once that holds, with 1 when it has not after the given
   seconds (default 10); prints the foreground window's title either way. */
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>
#include <wchar.h>

static void print_foreground_title(void) {
  wchar_t title[512] = L"";
  const HWND window = GetForegroundWindow();
  if (window) GetWindowTextW(window, title, sizeof title / sizeof title[0]);
  char utf8[1536];
  if (WideCharToMultiByte(CP_UTF8, 0, title, -1, utf8, sizeof utf8, NULL, NULL) <= 0) utf8[0] = 0;
  printf("%s\n", utf8);
}

static BOOL foreground_starts_with(const wchar_t* prefix) {
  wchar_t title[512] = L"";
  const HWND window = GetForegroundWindow();
  if (!window) return FALSE;
  GetWindowTextW(window, title, sizeof title / sizeof title[0]);
  return wcsncmp(title, prefix, wcslen(prefix)) == 0;
}

/* Whether the window is visible and its process idle; waits at most ms. */
static BOOL shown_and_idle(const wchar_t* title, DWORD ms) {
  const HWND window = FindWindowW(NULL, title);
  if (!window || !IsWindowVisible(window)) return FALSE;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  const HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
  if (!process) return FALSE;
  const DWORD waited = WaitForInputIdle(process, ms);
  CloseHandle(process);
  return waited == 0;
}

int main(void) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const int shown = argc >= 2 && lstrcmpW(argv[1], L"--shown") == 0;
  if (!argv || argc < 2 + shown || argc > 3 + shown) {
    fputs("usage: foreground [--shown] <title> [seconds]\n", stderr);
    return 2;
  }
  const wchar_t* title = argv[1 + shown];
  const DWORD limit_ms = (argc == 3 + shown ? (DWORD)_wtoi(argv[2 + shown]) : 10) * 1000;
  const DWORD start = GetTickCount();
  BOOL done = FALSE;
  while (!done && GetTickCount() - start <= limit_ms) {
    done = shown ? shown_and_idle(title, 500) : foreground_starts_with(title);
    if (!done) Sleep(20);
  }
  print_foreground_title();
  LocalFree(argv);
  return done ? 0 : 1;
}
