// The install-folder rule of the window: surrounding white space does not
// change the verdict, a folder below a valid one is valid, and a forbidden
// character below it makes it invalid.
#include "base/path.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(fuzz::as_text(data, size));
  const bool valid = setup::is_valid_install_dir(text);
  fuzz::check(setup::is_valid_install_dir(" \t" + text + "\xE3\x80\x80 ") == valid,
              "white space around the text does not change the verdict");
  if (valid) {
    fuzz::check(setup::is_valid_install_dir(text + "\\Sub Folder"), "a folder below a valid one is valid");
    for (const char forbidden : std::string_view("\"<>|?*:")) {
      fuzz::check(!setup::is_valid_install_dir(text + "\\a" + forbidden + "b"),
                  "a forbidden character below the root makes it invalid");
    }
  }
  return 0;
}
