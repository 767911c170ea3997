/* Run once in every fresh prefix before anything is timed: the first
   apartment-threaded COM start of a Wine session starts Wine's desktop and
   RPC service processes (about 0.3 s), which on Windows are always running.
   Both installers start COM for their shortcuts. */
#include <windows.h>
#include <objbase.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command_line, int show) {
  (void)instance, (void)previous, (void)command_line, (void)show;
  if (SUCCEEDED(CoInitializeEx(NULL, COINIT_APARTMENTTHREADED))) CoUninitialize();
  return 0;
}
