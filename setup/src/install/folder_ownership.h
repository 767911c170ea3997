// Whether the install folder is the program's to remove. An uninstall
// removes the folder only when the install that first wrote into it made
// it: a folder that was there before (one the user named, even an empty
// one, or a folder of theirs like Documents) stays, whatever is left in it.
//
// The fact is kept in the setup program's own key (sys/setup_state.h) as
// the path of the folder the first install made, for as long as that folder
// is there: an update never touches it, nothing but this program reads it,
// and it adds no file to the folder that the user or the application would
// find among their own.
#pragma once

#include <string_view>

#include "sys/file_identity.h"

namespace setup {

// After the install folder exists: records that this install made it, or
// (when it was there before and is not the one recorded) that it is not
// the program's. Failures are ignored: unrecorded, the folder stays.
void note_install_folder(std::string_view folder, bool existed_before);

// True when the folder is the recorded one, under whichever of its names
// (same_folder).
bool is_own_folder(std::string_view folder);
bool is_own_folder(const IdentifiedFolder& folder);

// The uninstall's last step for a folder that is the program's: removes it
// if it is empty, and forgets the record once it is gone (a folder the
// settings keep stays the program's, for the next uninstall).
void remove_own_folder(std::string_view folder);
// The same after is_own_folder; a folder that is not the program's is left
// as it is.
void remove_folder_if_own(std::string_view folder);

}  // namespace setup
