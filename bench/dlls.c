/* The second floor of the benchmark: a GUI-subsystem program that imports
   the system DLLs a setup program with shortcuts and a registry entry
   imports (user32, gdi32, imm32, shell32, ole32, oleaut32, advapi32) and
   does nothing. Under Wine, loading and starting those costs more than the
   whole bare start (bench/bare.c). The calls never run: they only keep the
   imports. */
#include <windows.h>
#include <shellapi.h>
#include <objbase.h>
#include <imm.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command_line, int show) {
  (void)instance, (void)previous;
  if (show == -1) {
    int count;
    HKEY key;
    GetDC(NULL);
    CreateFontW(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, L"");
    ImmGetContext(NULL);
    CommandLineToArgvW(command_line, &count);
    CoInitializeEx(NULL, COINIT_APARTMENTTHREADED);
    SysAllocString(L"");
    RegOpenKeyExW(HKEY_CURRENT_USER, L"", 0, KEY_READ, &key);
  }
  return 0;
}
