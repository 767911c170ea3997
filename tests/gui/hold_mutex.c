/* Owns a named mutex the way another setup process owns the transaction
   lock in the middle of its install.

     hold_mutex <name>

   Prints "held" on standard output once it owns the mutex and keeps it
   until standard input ends (or a line arrives), then releases it and exits
   with 0. Exits with 1 when the mutex is owned by another or cannot be made. */
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>

int main(void) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc != 2) {
    fputs("usage: hold_mutex <name>\n", stderr);
    return 2;
  }
  HANDLE mutex = CreateMutexW(NULL, FALSE, argv[1]);
  const DWORD waited = mutex ? WaitForSingleObject(mutex, 0) : WAIT_FAILED;
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
    fprintf(stderr, "hold_mutex: cannot own the mutex (wait %lu, error %lu)\n", waited, GetLastError());
    return 1;
  }
  fputs("held\n", stdout);
  fflush(stdout);
  char line[64];
  DWORD got = 0;
  ReadFile(GetStdHandle(STD_INPUT_HANDLE), line, sizeof line, &got, NULL);
  ReleaseMutex(mutex);
  CloseHandle(mutex);
  LocalFree(argv);
  return 0;
}
