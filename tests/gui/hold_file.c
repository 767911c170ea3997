/* Holds a file open the way a virus scanner or a backup tool does: readers
   may share it, writers and deleters may not, so a rename over it fails with
   a sharing violation until the file is let go. With --exclusive nobody else
   may even read it.

     hold_file [--exclusive] <path>

   Prints "held" on standard output once the file is open and keeps it open
   until standard input ends (or a line arrives), then exits with 0. Exits
   with 1 when the file cannot be opened. */
#include <windows.h>
#include <shellapi.h>

#include <stdio.h>

int main(void) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const int exclusive = argc == 3 && lstrcmpW(argv[1], L"--exclusive") == 0;
  if (!argv || argc != 2 + exclusive) {
    fputs("usage: hold_file [--exclusive] <path>\n", stderr);
    return 2;
  }
  HANDLE file = CreateFileW(argv[argc - 1], GENERIC_READ, exclusive ? 0 : FILE_SHARE_READ, NULL, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "hold_file: cannot open the file (error %lu)\n", GetLastError());
    return 1;
  }
  fputs("held\n", stdout);
  fflush(stdout);
  char line[64];
  DWORD got = 0;
  ReadFile(GetStdHandle(STD_INPUT_HANDLE), line, sizeof line, &got, NULL);
  CloseHandle(file);
  LocalFree(argv);
  return 0;
}
