// The install-folder rules on any text: the normal form is its own normal
// form, holds no "." or ".." name, no doubled or trailing separator (but a
// root's) and fits MAX_PATH with the longest name; white space around the
// text changes nothing; a bad character below a full path refuses it. And
// the version block read from any bytes, which is how a file in a chosen
// folder says whose it is.
#include "base/install_folder.h"
#include "base/path.h"
#include "base/version_block.h"
#include "fuzz_support.h"

namespace {

void check_normal_form(const std::string& text) {
  constexpr std::size_t name = 25;
  const setup::FolderText normal = setup::normal_install_folder(text, name);
  const setup::FolderText padded = setup::normal_install_folder(" \t" + text + "\xE3\x80\x80 ", name);
  fuzz::check(padded.issue == normal.issue && padded.folder == normal.folder,
              "white space around the text does not change the verdict");
  fuzz::check(setup::is_valid_install_dir(text) ==
                  (normal.issue == setup::FolderIssue::None || normal.issue == setup::FolderIssue::TooLong),
              "the text rule is the normal form's");
  if (normal.issue != setup::FolderIssue::None && normal.issue != setup::FolderIssue::TooLong) {
    fuzz::check(normal.folder.empty(), "a refused text has no normal form");
    return;
  }
  const std::string& f = normal.folder;
  const setup::FolderText again = setup::normal_install_folder(f, name);
  fuzz::check(again.issue == normal.issue && again.folder == f, "the normal form is its own");
  fuzz::check(f.find('/') == std::string::npos, "backslashes only");
  fuzz::check(f.find("\\\\", 1) == std::string::npos, "no doubled separator");
  fuzz::check(f.find("\\.\\") == std::string::npos && f.find("\\..\\") == std::string::npos && !f.ends_with("\\.") &&
                  !f.ends_with("\\.."),
              "no dot names");
  const bool root = setup::is_never_install_folder(f, {});
  fuzz::check(!f.ends_with('\\') || f.size() == 3, "no trailing separator but a drive root's");
  if (normal.issue == setup::FolderIssue::None) {
    fuzz::check(setup::utf16_length(f) + (f.ends_with('\\') ? 0 : 1) + name <= setup::MAX_PATH_UNITS,
                "the longest path written fits");
    fuzz::check(setup::normal_install_folder(f + "\\a|b", name).issue == setup::FolderIssue::BadCharacter,
                "a bad character below it refuses it");
    fuzz::check(root || !setup::is_never_install_folder(f + "\\Sub", {}), "below a folder is no root");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_normal_form(std::string(fuzz::as_text(data, size)));
  const auto name = setup::version_string(std::span(data, size), "ProductName");
  fuzz::check(!name || name->size() <= size * 3 / 2, "a version string comes from within the block");
  return 0;
}
