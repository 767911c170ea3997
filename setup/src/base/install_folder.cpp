#include "base/install_folder.h"

#include "base/path.h"
#include "base/unicode.h"
#include "base/utf.h"

namespace setup {

namespace {

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The characters no file or folder name can hold (the drive's colon is
// part of the root, not of a name).
bool is_bad_character(char c) {
  return static_cast<unsigned char>(c) < 0x20 || std::string_view("\"<>|?*:").find(c) != std::string_view::npos;
}

// The non-empty names between separators.
std::vector<std::string_view> split_names(std::string_view text) {
  std::vector<std::string_view> names;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !is_separator(text[i])) continue;
    if (i > start) names.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return names;
}

// Windows drops a name's trailing dots and spaces, so such a name would not
// be the folder that gets written; other white space at its end would be
// trimmed away with the text's.
bool is_bad_name(std::string_view name) {
  for (const char c : name) {
    if (is_bad_character(c)) return true;
  }
  const std::string_view trimmed = trim_white_space(name);
  return name.back() == '.' || trimmed.empty() || trimmed.data() + trimmed.size() != name.data() + name.size();
}

struct FullPath {
  std::string root;                     // "C:\" or "\\server\share"
  std::vector<std::string_view> names;  // what follows it, "." and ".." still in
};

// The root and names of a full path; nothing for any other text.
std::optional<FullPath> split_full_path(std::string_view t) {
  if (t.size() >= 3 && is_ascii_letter(t[0]) && t[1] == ':' && is_separator(t[2])) {
    return FullPath{std::string(t.substr(0, 2)) + '\\', split_names(t.substr(3))};
  }
  if (t.size() < 2 || !is_separator(t[0]) || !is_separator(t[1])) return std::nullopt;
  std::vector<std::string_view> names = split_names(t.substr(2));
  if (names.size() < 2) return std::nullopt;
  for (const std::string_view part : {names[0], names[1]}) {
    if (part == "." || part == "..") return std::nullopt;
  }
  std::string root = "\\\\" + std::string(names[0]) + '\\' + std::string(names[1]);
  names.erase(names.begin(), names.begin() + 2);
  return FullPath{std::move(root), std::move(names)};
}

bool is_root(std::string_view normal) {
  if (normal.size() == 3 && normal[1] == ':') return true;
  if (!normal.starts_with("\\\\")) return false;
  const std::size_t server_end = normal.find('\\', 2);
  return server_end != std::string_view::npos && normal.find('\\', server_end + 1) == std::string_view::npos;
}

}  // namespace

std::size_t utf16_length(std::string_view utf8) {
  std::size_t units = 0;
  for (std::size_t pos = 0; pos < utf8.size();) units += decode_utf8(utf8, pos) >= 0x10000 ? 2 : 1;
  return units;
}

FolderText normal_install_folder(std::string_view text, std::size_t longest_name_units) {
  // A relative text may also hold a bad character; that it is no full path
  // is the first thing to put right.
  const std::optional<FullPath> path = split_full_path(trim_white_space(text));
  if (!path) return {FolderIssue::NotFullPath, {}};
  bool bad_character = false;
  if (path->root.starts_with("\\\\")) {
    for (const std::string_view part : split_names(path->root)) bad_character = bad_character || is_bad_name(part);
  }
  // ".." takes back the name before it and stays at the root when there is
  // none, as Windows resolves it.
  std::vector<std::string_view> names;
  for (const std::string_view name : path->names) {
    if (name == ".") continue;
    if (name == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    bad_character = bad_character || is_bad_name(name);
    names.push_back(name);
  }
  if (bad_character) return {FolderIssue::BadCharacter, {}};
  std::string folder = path->root;
  for (const std::string_view name : names) {
    if (!folder.ends_with('\\')) folder.push_back('\\');
    folder.append(name);
  }
  const std::size_t separator = folder.ends_with('\\') ? 0 : 1;
  if (utf16_length(folder) + separator + longest_name_units > MAX_PATH_UNITS) {
    return {FolderIssue::TooLong, std::move(folder)};
  }
  return {FolderIssue::None, std::move(folder)};
}

bool is_valid_install_dir(std::string_view text) {
  const FolderIssue issue = normal_install_folder(text, 0).issue;
  return issue == FolderIssue::None || issue == FolderIssue::TooLong;
}

bool is_never_install_folder(std::string_view normal_folder, const ProtectedFolders& protected_folders) {
  if (is_root(normal_folder)) return true;
  for (const std::string& tree : protected_folders.trees) {
    if (tree.empty()) continue;
    if (same_path(normal_folder, tree) || is_inside_folder(normal_folder, tree)) return true;
  }
  for (const std::string& folder : protected_folders.folders) {
    if (!folder.empty() && same_path(normal_folder, folder)) return true;
  }
  return false;
}

}  // namespace setup
