// VelmoraDpsMeter-Setup.exe: installer, updater, uninstaller and its own
// clean-up process, all in this one file.
#include <windows.h>

#include "entry.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // First of all, DLLs come from System32 only. The setup program is started
  // from the download folder, where a hostile page can leave a DLL named like
  // one that Windows or the program loads on demand (the window's opengl32,
  // dwmapi and the like, or whatever a system DLL pulls in later); the
  // default search would look in the program's own folder first. The static
  // imports (kernel32, msvcrt, advapi32) and the delay-loaded ones (user32,
  // gdi32, shell32, ole32, oleaut32, loaded on their first call, after this
  // line) are all KnownDLLs, which Windows never looks for elsewhere, and the
  // manifest pins version.dll, which Windows may load before this line.
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
  return static_cast<int>(setup::run_setup(setup::process_arguments()));
}
