#include "ui/shell/window_class.h"

namespace setup {

UniqueIcon window_icon(const std::optional<RgbaImage>& picture) {
  return UniqueIcon(picture ? icon_from_image(*picture) : nullptr);
}

std::optional<WindowClass> WindowClass::register_class(const wchar_t* name, WNDPROC procedure, HICON icon) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hIcon = icon;
  wc.hIconSm = icon;
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = name;
  if (!RegisterClassExW(&wc)) return std::nullopt;
  return WindowClass(name);
}

WindowClass& WindowClass::operator=(WindowClass&& other) noexcept {
  if (this != &other) {
    unregister();
    name_ = std::exchange(other.name_, nullptr);
  }
  return *this;
}

void WindowClass::unregister() {
  if (name_) UnregisterClassW(std::exchange(name_, nullptr), GetModuleHandleW(nullptr));
}

}  // namespace setup
