// The one part of the texts that asks Windows.
#include <windows.h>

#include "text/text.h"

namespace setup {

Lang detect_language() { return lang_from_langid(GetUserDefaultUILanguage()); }

}  // namespace setup
