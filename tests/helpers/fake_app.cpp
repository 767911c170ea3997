// A stand-in for the installed application with misbehaviours to order, for
// the tests of closing a running copy:
//   --ignore-quit       never exits when the quit event is set
//   --linger-ms N       after the quit request, releases the instance mutex
//                       and only exits N ms later (still saving its work)
//   --hold-ms N         after the quit request, keeps the instance mutex N ms
//                       more, then releases it and exits (a slow shutdown)
//   --marker PATH       appends "quit" when the quit request arrives and
//                       "done" when it has finished its work and exits
// It holds the instance mutex and creates the quit event as the real
// application does.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "sys/product.h"

namespace {

void append(const std::wstring& path, const char* line) {
  if (path.empty()) return;
  HANDLE f = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(f, line, static_cast<DWORD>(strlen(line)), &written, nullptr);
  WriteFile(f, "\n", 1, &written, nullptr);
  CloseHandle(f);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  bool ignore_quit = false;
  DWORD hold_ms = 0;
  DWORD linger_ms = 0;
  std::wstring marker;
  for (int i = 1; i < argc; ++i) {
    const std::wstring arg = argv[i];
    if (arg == L"--ignore-quit") ignore_quit = true;
    if (arg == L"--hold-ms" && i + 1 < argc) hold_ms = static_cast<DWORD>(_wtoi(argv[++i]));
    if (arg == L"--linger-ms" && i + 1 < argc) linger_ms = static_cast<DWORD>(_wtoi(argv[++i]));
    if (arg == L"--marker" && i + 1 < argc) marker = argv[++i];
  }
  LocalFree(argv);

  HANDLE mutex = CreateMutexW(nullptr, FALSE, setup::INSTANCE_MUTEX_W);
  HANDLE quit = CreateEventW(nullptr, TRUE, FALSE, setup::QUIT_EVENT_W);
  if (!mutex || !quit) return 3;
  WaitForSingleObject(quit, INFINITE);
  append(marker, "quit");
  if (ignore_quit) Sleep(INFINITE);
  Sleep(hold_ms);
  CloseHandle(mutex);
  Sleep(linger_ms);
  append(marker, "done");
  CloseHandle(quit);
  return 0;
}
