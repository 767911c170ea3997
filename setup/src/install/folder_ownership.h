// Whether the install folder is the program's to remove. An uninstall
// removes the folder only when the install that first wrote into it made
// it: a folder that was there before (one the user named, even an empty
// one, or a folder of theirs like Documents) stays, whatever is left in it.
//
// The fact is kept in the setup program's own key (sys/setup_state.h), as
// the folder's path and its file-system identity: an update never touches
// it, nothing but this program reads it, and it adds no file to the folder
// that the user or the application would find among their own. The
// identity tells the folder the install made from one made later under the
// same name (the user's own, after ours was gone).
#pragma once

#include <string_view>

namespace setup {

// After the install folder exists: records that this install made it, or
// (when it was there before and is not the one recorded) that it is not
// the program's. Failures are ignored: unrecorded, the folder stays.
void note_install_folder(std::string_view folder, bool existed_before);

// True when the record names this folder (by its path, or another name of
// the same folder) and the folder at the recorded path is still the one the
// install made (by its identity, where the file system keeps one).
bool is_own_folder(std::string_view folder);

// The uninstall's last step: removes the folder when it is the program's
// and empty, and forgets the record once the folder is gone. A folder that
// is not the program's is left as it is.
void remove_folder_if_own(std::string_view folder);

}  // namespace setup
