/*
 * Collects the protected folders from three sources: the shell's known folders, environment
 * variables and the program's own user folder lookup. Windows goes into trees, the rest into
 * folders. The sources overlap on purpose and duplicates are kept, since the same folder may be
 * spelled differently in each.
 */
#include "sys/protected_folders.h"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "base/path.h"
#include "base/utf.h"
#include "sys/folders.h"
#include "sys/handles.h"
#include "sys/product.h"

namespace setup {

namespace {

void add_known(std::vector<std::string>& out, const KNOWNFOLDERID& id) {
  UniqueCoTaskString path;
  // The path is owned even when the call fails, as the shell requires the caller to free it in
  // either case.
  if (FAILED(SHGetKnownFolderPath(id, 0, nullptr, path.receive())) || !path || path.get()[0] == L'\0') return;
  out.push_back(utf8_from_utf16(path.get()));
}

void add_environment(std::vector<std::string>& out, std::string_view name) {
  const auto value = system_folder_sources().environment(name);
  // A relative value names no fixed folder, so it is skipped like a missing one.
  if (value && is_absolute_path(*value)) out.push_back(*value);
}

ProtectedFolders look_up() {
  ProtectedFolders p;
  add_known(p.trees, FOLDERID_Windows);
  add_environment(p.trees, "SystemRoot");
  add_environment(p.trees, "windir");

  for (const KNOWNFOLDERID* id :
       {&FOLDERID_ProgramFiles, &FOLDERID_ProgramFilesX86, &FOLDERID_ProgramFilesX64, &FOLDERID_ProgramData,
        &FOLDERID_Profile, &FOLDERID_Desktop, &FOLDERID_Documents, &FOLDERID_Downloads, &FOLDERID_Music,
        &FOLDERID_Pictures, &FOLDERID_Videos, &FOLDERID_RoamingAppData, &FOLDERID_LocalAppData,
        &FOLDERID_UserProgramFiles, &FOLDERID_StartMenu, &FOLDERID_Programs}) {
    add_known(p.folders, *id);
  }
  for (const std::string_view name : {"ProgramFiles", "ProgramFiles(x86)", "ProgramW6432", "ProgramData",
                                      "ALLUSERSPROFILE", "USERPROFILE", "APPDATA", "LOCALAPPDATA"}) {
    add_environment(p.folders, name);
  }
  // Where the system has no per-user Programs folder to tell, it is the one
  // that holds the default install folder.
  const UserFolders user = user_folders();
  // For example, C:\Users\me\AppData\Local adds C:\Users\me\AppData\Local\Programs.
  if (is_absolute_path(user.local_app_data)) p.folders.push_back(join_path(user.local_app_data, PROGRAMS_SUBDIR));
  for (const std::string* folder : {&user.app_data, &user.programs, &user.desktop}) {
    if (is_absolute_path(*folder)) p.folders.push_back(*folder);
  }
  return p;
}

}  // namespace

const ProtectedFolders& protected_folders() {
  // The first call does the lookup, and C++ makes concurrent first calls wait for it. The
  // reference stays valid until the program's static objects are destroyed.
  static const ProtectedFolders folders = look_up();
  return folders;
}

}  // namespace setup
