/*
 * Runs the shell's folder dialog on the calling thread, from UTF-8 title and start folder to a
 * UTF-8 path, blocking until the user closes it.
 */
#include "ui/screens/folder_picker.h"

#include <shlobj.h>
#include <shobjidl.h>

#include "base/utf.h"
#include "sys/handles.h"

namespace setup {

std::optional<std::string> pick_folder(HWND owner, std::string_view title, const std::optional<std::string>& start) {
  // Declared first, so destroyed last: the interface pointers below must be released while COM is
  // still initialized.
  const ComScope com(COINIT_APARTMENTTHREADED);
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                              dialog.receive()))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Added to the dialog's default options; FOS_FORCEFILESYSTEM limits the choice to items that
  // have the path SIGDN_FILESYSPATH asks for.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  dialog->SetTitle(utf16_from_utf8(title).c_str());
  if (start) {
    ComPtr<IShellItem> folder;
    // A start folder the shell cannot parse, such as a deleted one, is skipped and the dialog
    // still opens.
    if (SUCCEEDED(SHCreateItemFromParsingName(utf16_from_utf8(*start).c_str(), nullptr, IID_IShellItem,
                                              folder.receive()))) {
      dialog->SetFolder(folder.get());
    }
  }
  // Cancel also arrives here, as a failure HRESULT.
  if (FAILED(dialog->Show(owner))) return std::nullopt;
  ComPtr<IShellItem> result;
  if (FAILED(dialog->GetResult(reinterpret_cast<IShellItem**>(result.receive())))) return std::nullopt;
  wchar_t* path = nullptr;
  if (FAILED(result->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return std::nullopt;
  const UniqueCoTaskString owned(path);
  return utf8_from_utf16(path);
}

}  // namespace setup
