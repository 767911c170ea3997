/* Asks the setup window whether the session may end, as Windows asks every
   top-level window when the user shuts down or logs off: sends it
   WM_QUERYENDSESSION and prints the answer, 1 (it may) or 0 (refused).

     end_session [seconds]
       exits with 0 once the window answered, with 1 when there is no setup
       window or it gave no answer within the seconds (default 5) */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  const UINT seconds = argc > 1 ? (UINT)atoi(argv[1]) : 5;
  const HWND window = FindWindowW(L"VelmoraDpsMeterSetup", NULL);
  if (!window) {
    printf("no setup window\n");
    return 1;
  }
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutW(window, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, seconds * 1000, &answer)) {
    printf("no answer\n");
    return 1;
  }
  printf("%d\n", answer ? 1 : 0);
  return 0;
}
