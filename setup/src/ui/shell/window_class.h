// The window's icon and its class, each held by an owner that gives it back
// to the system exactly once: the class is unregistered and the icon
// destroyed however the window's start ends, so the process can open the
// window again.
#pragma once

#include <windows.h>

#include <optional>
#include <utility>

#include "sys/handles.h"
#include "ui/kit/images.h"

namespace setup {

struct IconTraits {
  using Raw = HICON;
  static Raw empty() { return nullptr; }
  static bool valid(Raw icon) { return icon != nullptr; }
  static void close(Raw icon) { DestroyIcon(icon); }
};
using UniqueIcon = UniqueOwner<IconTraits>;

// The icon made from the picture; none without a picture or when the system
// makes no icon of it.
UniqueIcon window_icon(const std::optional<RgbaImage>& picture);

// A registered window class of this module, unregistered on destruction.
// Move-only. Destroy the class's windows before it, and the icon it shows
// after it.
class WindowClass {
 public:
  // Registers `name` with the procedure and the icon (which may be null).
  // Fails when the system refuses it (a class of that name already exists).
  static std::optional<WindowClass> register_class(const wchar_t* name, WNDPROC procedure, HICON icon);

  WindowClass(WindowClass&& other) noexcept : name_(std::exchange(other.name_, nullptr)) {}
  WindowClass& operator=(WindowClass&& other) noexcept;
  WindowClass(const WindowClass&) = delete;
  WindowClass& operator=(const WindowClass&) = delete;
  ~WindowClass() { unregister(); }

  const wchar_t* name() const { return name_; }

 private:
  explicit WindowClass(const wchar_t* name) : name_(name) {}
  void unregister();
  const wchar_t* name_ = nullptr;  // null once moved from
};

}  // namespace setup
