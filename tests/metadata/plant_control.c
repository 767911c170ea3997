/* The planting check's control: a program that loads dwmapi.dll by name with
   the default search order, as the setup program must not. Run from the
   folder with the planted DLLs, it must pick up the planted copy; if it does
   not, the check's Wine set-up does not reproduce planting and its verdict
   on the setup program would mean nothing. Exit code 0: it loaded a DLL. */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command_line, int show) {
  (void)instance;
  (void)previous;
  (void)command_line;
  (void)show;
  return LoadLibraryW(L"dwmapi.dll") ? 0 : 1;
}
