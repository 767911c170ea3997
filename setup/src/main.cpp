// VelmoraDpsMeter-Setup.exe: installer, updater, uninstaller and its own
// clean-up process, all in this one file.
#include <windows.h>

#include "entry.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  return static_cast<int>(setup::run_setup(setup::process_arguments()));
}
