/* The floor of the benchmark: a GUI-subsystem program that does nothing.
   Its run time under Wine is what starting any Windows process costs. */
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR command_line, int show) {
  (void)instance, (void)previous, (void)command_line, (void)show;
  return 0;
}
