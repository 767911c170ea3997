// System DLLs that are not in Windows' KnownDLLs list (opengl32, dwmapi,
// comctl32's subclass functions, newer user32 entry points) are loaded here,
// from System32 only and at the point of use, so a DLL of the same name
// beside the executable (in a Downloads folder, say) is never picked up.
#pragma once

#include <windows.h>

namespace setup {

// The module, loaded once from System32; null when it is missing.
HMODULE system_library(const wchar_t* name);

// A function of a System32 DLL; null when the DLL or the function is missing.
template <class Fn>
Fn system_function(const wchar_t* dll, const char* name) {
  const HMODULE module = system_library(dll);
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace setup
