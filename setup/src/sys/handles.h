// Move-only owners for Windows resources. Each closes its resource exactly
// once, in the scope that opened it; none can be copied.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

namespace setup {

template <class Traits>
class UniqueOwner {
 public:
  using Raw = typename Traits::Raw;

  UniqueOwner() = default;
  explicit UniqueOwner(Raw raw) : raw_(raw) {}
  UniqueOwner(UniqueOwner&& other) noexcept : raw_(other.release()) {}
  UniqueOwner& operator=(UniqueOwner&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueOwner(const UniqueOwner&) = delete;
  UniqueOwner& operator=(const UniqueOwner&) = delete;
  ~UniqueOwner() { reset(); }

  bool valid() const { return Traits::valid(raw_); }
  explicit operator bool() const { return valid(); }
  Raw get() const { return raw_; }
  // For out-parameters: closes what is held and hands out the slot.
  Raw* receive() {
    reset();
    return &raw_;
  }
  Raw release() { return std::exchange(raw_, Traits::empty()); }
  void reset(Raw raw = Traits::empty()) {
    if (Traits::valid(raw_)) Traits::close(raw_);
    raw_ = raw;
  }

 private:
  Raw raw_ = Traits::empty();
};

// Kernel handles: both null and INVALID_HANDLE_VALUE mean "none", since
// CreateFileW and CreateToolhelp32Snapshot fail with the latter and most
// other functions with the former.
struct KernelHandleTraits {
  using Raw = HANDLE;
  static Raw empty() { return nullptr; }
  static bool valid(Raw h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void close(Raw h) { CloseHandle(h); }
};
using UniqueHandle = UniqueOwner<KernelHandleTraits>;

struct FindHandleTraits {
  using Raw = HANDLE;
  static Raw empty() { return INVALID_HANDLE_VALUE; }
  static bool valid(Raw h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void close(Raw h) { FindClose(h); }
};
using UniqueFindHandle = UniqueOwner<FindHandleTraits>;

struct RegistryKeyTraits {
  using Raw = HKEY;
  static Raw empty() { return nullptr; }
  static bool valid(Raw k) { return k != nullptr; }
  static void close(Raw k) { RegCloseKey(k); }
};
using UniqueKey = UniqueOwner<RegistryKeyTraits>;

struct ModuleTraits {
  using Raw = HMODULE;
  static Raw empty() { return nullptr; }
  static bool valid(Raw m) { return m != nullptr; }
  static void close(Raw m) { FreeLibrary(m); }
};
using UniqueModule = UniqueOwner<ModuleTraits>;

struct LocalMemoryTraits {
  using Raw = HLOCAL;
  static Raw empty() { return nullptr; }
  static bool valid(Raw m) { return m != nullptr; }
  static void close(Raw m) { LocalFree(m); }
};
using UniqueLocalMemory = UniqueOwner<LocalMemoryTraits>;

struct CoTaskMemoryTraits {
  using Raw = wchar_t*;
  static Raw empty() { return nullptr; }
  static bool valid(Raw m) { return m != nullptr; }
  static void close(Raw m) { CoTaskMemFree(m); }
};
using UniqueCoTaskString = UniqueOwner<CoTaskMemoryTraits>;

struct MappedViewTraits {
  using Raw = const void*;
  static Raw empty() { return nullptr; }
  static bool valid(Raw v) { return v != nullptr; }
  static void close(Raw v) { UnmapViewOfFile(v); }
};
using UniqueMappedView = UniqueOwner<MappedViewTraits>;

// A COM interface pointer that releases its reference.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { reset(); }

  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For IID_PPV_ARGS-style out-parameters.
  void** receive() {
    reset();
    return reinterpret_cast<void**>(&p_);
  }
  void reset() {
    if (p_) std::exchange(p_, nullptr)->Release();
  }

 private:
  T* p_ = nullptr;
};

// COM initialisation of the calling thread for one scope. CoUninitialize is
// paired only with a successful CoInitializeEx (S_OK or S_FALSE); a thread
// already in the other apartment model keeps working without it.
class ComScope {
 public:
  explicit ComScope(DWORD model = COINIT_APARTMENTTHREADED)
      : initialized_(SUCCEEDED(CoInitializeEx(nullptr, model))) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (initialized_) CoUninitialize();
  }
  bool initialized() const { return initialized_; }

 private:
  bool initialized_;
};

}  // namespace setup
