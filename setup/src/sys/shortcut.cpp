/*
 * Writes and reads .lnk files through the shell-link COM object and turns COM failures into text.
 * The public functions convert their strings, enter COM with a ComScope and call write_link or
 * read_link_target, whose interface pointers are released before that scope ends. Error text is
 * built right after a failure, since the details sit in a per-thread error object that later COM
 * calls may replace.
 */
#include "sys/shortcut.h"

#include <objbase.h>
#include <oleauto.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <system_error>

#include "base/digits.h"
#include "base/utf.h"
#include "sys/handles.h"
#include "sys/os_error.h"

namespace setup {

namespace {

// IRestrictedErrorInfo (restrictederrorinfo.h), which the MinGW headers lack.
struct RestrictedErrorInfo : IUnknown {
  // The two methods must stay in this order with these signatures: calls go through the vtable
  // slots that follow the three of IUnknown.
  virtual HRESULT STDMETHODCALLTYPE GetErrorDetails(BSTR* description, HRESULT* error, BSTR* restricted_description,
                                                    BSTR* capability_sid) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetReference(BSTR* reference) = 0;
};
constexpr GUID IID_RestrictedErrorInfo = {0x82BA7092, 0x4C88, 0x427D, {0xA7, 0xBC, 0x16, 0xDD, 0x93, 0xFE, 0xB6, 0x7E}};

// Owns one string received from a COM out parameter. The length comes from the BSTR itself, not
// from a search for a null. Do not copy it, as both copies would free the same string.
struct Bstr {
  BSTR s = nullptr;
  ~Bstr() { SysFreeString(s); }
  std::string text() const { return s ? utf8_from_utf16(std::wstring_view(s, SysStringLen(s))) : std::string(); }
};

// System messages usually end in a line break, which would separate the text from the code that
// com_error_text puts after it.
std::string trim_trailing_space(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

std::string error_object_description() {
  ComPtr<IErrorInfo> info;
  // GetErrorInfo answers S_FALSE when the thread has no error object. That is a success code too,
  // so the test is for S_OK exactly. The call also clears the thread's object, so a second call
  // would not find it again.
  if (GetErrorInfo(0, reinterpret_cast<IErrorInfo**>(info.receive())) != S_OK || !info) return {};
  ComPtr<RestrictedErrorInfo> restricted;
  if (SUCCEEDED(info->QueryInterface(IID_RestrictedErrorInfo, restricted.receive())) && restricted) {
    Bstr description, restricted_description, sid;
    HRESULT code = S_OK;
    if (SUCCEEDED(restricted->GetErrorDetails(&description.s, &code, &restricted_description.s, &sid.s))) {
      std::string text = restricted_description.text();
      if (text.empty()) text = description.text();
      if (!text.empty()) return text;
    }
  }
  // Reached when the object offers no restricted details, or when both of their texts are empty.
  Bstr description;
  if (SUCCEEDED(info->GetDescription(&description.s))) return description.text();
  return {};
}

std::string hresult_message(HRESULT hr) {
  const auto code = static_cast<DWORD>(hr);
  // An HRESULT made from an NTSTATUS carries this extra bit. Clearing it restores the status,
  // whose text is in ntdll's message table: 0xD0000022 becomes 0xC0000022.
  if (code & FACILITY_NT_BIT) return system_message(code & ~static_cast<DWORD>(FACILITY_NT_BIT), GetModuleHandleW(L"ntdll.dll"));
  return system_message(code);
}

std::string hex(HRESULT hr) {
  return hex32_text(static_cast<std::uint32_t>(hr));
}

// The COM error text of the first failing call, taken right after that call
// while the interfaces obtained so far are still held; empty on success.
std::string write_link(const std::wstring& link, const std::wstring& target, const std::wstring& dir,
                       const std::wstring& description) {
  ComPtr<IShellLinkW> shell_link;
  ComPtr<IPersistFile> file;
  // hr keeps the first failure, because each later step runs only while it still holds success.
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shell_link.receive());
  if (SUCCEEDED(hr)) hr = shell_link->SetPath(target.c_str());
  if (SUCCEEDED(hr)) hr = shell_link->SetWorkingDirectory(dir.c_str());
  if (SUCCEEDED(hr)) hr = shell_link->SetDescription(description.c_str());
  if (SUCCEEDED(hr)) hr = shell_link->SetIconLocation(target.c_str(), 0);
  if (SUCCEEDED(hr)) hr = shell_link->QueryInterface(IID_IPersistFile, file.receive());
  // Nothing reaches the disk before this call, so a failure in an earlier step leaves an existing
  // link as it was.
  if (SUCCEEDED(hr)) hr = file->Save(link.c_str(), TRUE);
  return FAILED(hr) ? com_error_text(hr) : std::string();
}

std::optional<std::string> read_link_target(const std::wstring& link) {
  ComPtr<IShellLinkW> shell_link;
  ComPtr<IPersistFile> file;
  HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shell_link.receive());
  if (SUCCEEDED(hr)) hr = shell_link->QueryInterface(IID_IPersistFile, file.receive());
  if (SUCCEEDED(hr)) hr = file->Load(link.c_str(), STGM_READ);
  if (FAILED(hr)) return std::nullopt;
  wchar_t target[MAX_PATH * 4] = {};
  // The item list first: its names are Unicode, where the link's path field
  // may have been written in the ANSI code page only.
  PIDLIST_ABSOLUTE items = nullptr;
  // GetIDList can succeed without giving a list, so the pointer is tested too. The list belongs to
  // the caller and is freed before the result is judged.
  if (SUCCEEDED(shell_link->GetIDList(&items)) && items) {
    const bool named = SHGetPathFromIDListEx(items, target, static_cast<DWORD>(std::size(target)), GPFIDL_DEFAULT);
    CoTaskMemFree(items);
    if (named && target[0] != L'\0') return utf8_from_utf16(target);
  }
  // SLGP_RAWPATH: the path as stored, without expanding variables.
  hr = shell_link->GetPath(target, static_cast<int>(std::size(target)), nullptr, SLGP_RAWPATH);
  // GetPath reports a link without a path as S_FALSE, which SUCCEEDED would let through.
  if (hr != S_OK || target[0] == L'\0') return std::nullopt;
  return utf8_from_utf16(target);
}

}  // namespace

std::optional<std::string> shortcut_target(std::string_view link_path) {
  const std::wstring link = utf16_from_utf8(link_path);
  // Declared before the call that uses COM, so it is left only after read_link_target has released
  // its interfaces.
  const ComScope com(COINIT_APARTMENTTHREADED);
  return read_link_target(link);
}

std::string com_error_text(HRESULT hr) {
  std::string message = error_object_description();
  // The system text is looked up only when the error object gave none. With both empty the code
  // stands alone, otherwise the result reads like "Access is denied. (0x80070005)".
  if (message.empty()) message = hresult_message(hr);
  message = trim_trailing_space(std::move(message));
  return message.empty() ? hex(hr) : message + " (" + hex(hr) + ")";
}

std::jthread warm_up_shortcuts() {
  try {
    return std::jthread([] {
      // COM is entered per thread, so this thread needs a scope of its own; the caller's would not
      // cover it.
      const ComScope com(COINIT_APARTMENTTHREADED);
      ComPtr<IShellLinkW> shell_link;
      (void)CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shell_link.receive());
    });
  } catch (const std::system_error&) {
    return {};  // no thread: the first shortcut waits for COM itself
  }
}

Status create_shortcut(std::string_view link_path, std::string_view target, std::string_view working_dir,
                       std::string_view description) {
  const std::wstring link = utf16_from_utf8(link_path);
  const std::wstring target_w = utf16_from_utf8(target);
  const std::wstring dir_w = utf16_from_utf8(working_dir);
  const std::wstring description_w = utf16_from_utf8(description);
  const ComScope com(COINIT_APARTMENTTHREADED);
  const std::string error = write_link(link, target_w, dir_w, description_w);
  if (error.empty()) return Status::success();
  return Status::failure(std::string(link_path) + ": " + error);
}

}  // namespace setup
