#include "sys/system_dlls.h"

#include <dwmapi.h>

#include <map>
#include <mutex>
#include <string>

namespace setup {

HMODULE system_library(const wchar_t* name) {
  static std::mutex lock;
  static std::map<std::wstring, HMODULE> loaded;  // kept for the life of the process
  const std::lock_guard<std::mutex> guard(lock);
  auto it = loaded.find(name);
  if (it == loaded.end()) it = loaded.emplace(name, LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)).first;
  return it->second;
}

}  // namespace setup

// The window toolkit's Win32 backend calls these three DWM functions. They
// are defined here, so the executable does not import dwmapi.dll; each
// forwards to the System32 copy, or reports failure where there is none.
extern "C" {

HRESULT WINAPI DwmIsCompositionEnabled(BOOL* enabled) {
  using Fn = HRESULT(WINAPI*)(BOOL*);
  const auto fn = setup::system_function<Fn>(L"dwmapi.dll", "DwmIsCompositionEnabled");
  return fn ? fn(enabled) : E_NOTIMPL;
}

HRESULT WINAPI DwmGetColorizationColor(DWORD* color, BOOL* opaque) {
  using Fn = HRESULT(WINAPI*)(DWORD*, BOOL*);
  const auto fn = setup::system_function<Fn>(L"dwmapi.dll", "DwmGetColorizationColor");
  return fn ? fn(color, opaque) : E_NOTIMPL;
}

HRESULT WINAPI DwmEnableBlurBehindWindow(HWND hwnd, const DWM_BLURBEHIND* blur) {
  using Fn = HRESULT(WINAPI*)(HWND, const DWM_BLURBEHIND*);
  const auto fn = setup::system_function<Fn>(L"dwmapi.dll", "DwmEnableBlurBehindWindow");
  return fn ? fn(hwnd, blur) : E_NOTIMPL;
}

}  // extern "C"
