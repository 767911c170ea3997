/* The baseline of bench/first_frame.py: a GUI-subsystem program that only
   says when it started running, in the setup program's start-up mark format. */
#include <windows.h>

#include <stdio.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command_line, int show) {
  (void)instance; (void)previous; (void)command_line; (void)show;
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const unsigned long long since_epoch =
      ((((unsigned long long)now.dwHighDateTime) << 32) | now.dwLowDateTime) - 116444736000000000ULL;
  char line[96];
  snprintf(line, sizeof line, "velmora-startup start %llu.%06llu\n", since_epoch / 10000000ULL,
           (since_epoch % 10000000ULL) / 10ULL);
  OutputDebugStringA(line);
  return 0;
}
