/* Prints what Windows knows of the input state of the thread that owns a
   window, as accessibility tools read it (GetGUIThreadInfo): whether one of
   its menus is open, and where its system caret is.

     thread_state <title prefix>

   Prints one line: "menu <0|1> sysmenu <0|1> caret <x> <y> <width> <height>"
   (the caret in the window's client pixels; "caret none" without one), and
   exits with 0; with 1 when no window has such a title. */
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

static const wchar_t* wanted;
static HWND found;

static BOOL CALLBACK match(HWND window, LPARAM unused) {
  (void)unused;
  wchar_t title[512] = L"";
  GetWindowTextW(window, title, sizeof title / sizeof title[0]);
  if (IsWindowVisible(window) && wcsncmp(title, wanted, wcslen(wanted)) == 0) {
    found = window;
    return FALSE;
  }
  return TRUE;
}

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    fputs("usage: thread_state <title prefix>\n", stderr);
    return 2;
  }
  wanted = argv[1];
  EnumWindows(match, 0);
  if (!found) {
    fputs("no such window\n", stderr);
    return 1;
  }
  GUITHREADINFO info = {sizeof info};
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(found, NULL), &info)) {
    fprintf(stderr, "GetGUIThreadInfo failed: %lu\n", GetLastError());
    return 1;
  }
  printf("menu %d sysmenu %d ", (info.flags & GUI_INMENUMODE) != 0, (info.flags & GUI_SYSTEMMENUMODE) != 0);
  if (info.hwndCaret) {
    printf("caret %ld %ld %ld %ld\n", info.rcCaret.left, info.rcCaret.top, info.rcCaret.right - info.rcCaret.left,
           info.rcCaret.bottom - info.rcCaret.top);
  } else {
    printf("caret none\n");
  }
  return 0;
}
