/* The baseline of bench/first_frame.py: a GUI-subsystem program that only
   says when it started running, in the setup program's start-up mark format.
   It imports user32 and gdi32 as every window program does (under Wine their
   loading starts the graphics driver, about 60 ms), but makes no window. */
#include <windows.h>

#include <stdio.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  (void)instance; (void)previous; (void)command_line;
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const unsigned long long since_epoch =
      ((((unsigned long long)now.dwHighDateTime) << 32) | now.dwLowDateTime) - 116444736000000000ULL;
  char line[96];
  snprintf(line, sizeof line, "velmora-startup start %llu.%06llu\n", since_epoch / 10000000ULL,
           (since_epoch % 10000000ULL) / 10ULL);
  OutputDebugStringA(line);
  if (show == -1) {  /* never: keeps the imports */
    ReleaseDC(NULL, GetDC(NULL));
    DeleteObject(CreateSolidBrush(0));
  }
  return 0;
}
