#include "base/path.h"

#include "base/unicode.h"

namespace setup {

namespace {

template <class Char>
bool is_ascii_letter(Char c) {
  return (c >= Char('A') && c <= Char('Z')) || (c >= Char('a') && c <= Char('z'));
}

template <class Char>
bool is_separator_of(Char c) {
  return c == Char('\\') || c == Char('/');
}

template <class Char>
bool is_absolute_of(std::basic_string_view<Char> p) {
  if (p.size() >= 2 && is_separator_of(p[0]) && is_separator_of(p[1])) return true;
  return p.size() >= 3 && is_ascii_letter(p[0]) && p[1] == Char(':') && is_separator_of(p[2]);
}

template <class Char>
std::basic_string<Char> join_of(std::basic_string_view<Char> folder, std::basic_string_view<Char> component) {
  if (is_absolute_of(component)) return std::basic_string<Char>(component);
  std::basic_string<Char> out(folder);
  if (!out.empty() && !is_separator_of(out.back())) out.push_back(Char('\\'));
  out.append(component);
  return out;
}

std::size_t last_separator(std::string_view p) { return p.find_last_of("\\/"); }

}  // namespace

bool is_separator(char c) { return is_separator_of(c); }

bool is_absolute_path(std::string_view p) { return is_absolute_of(p); }

std::string join_path(std::string_view folder, std::string_view component) { return join_of(folder, component); }

std::wstring join_path(std::wstring_view folder, std::wstring_view component) { return join_of(folder, component); }

std::string comparison_form(std::string_view path) {
  std::string form(trim_white_space(path));
  for (char& c : form) {
    if (c == '/') c = '\\';
  }
  // Runs after the slash pass, so a prefix written as //?/ is removed as well.
  if (form.size() >= 4 && form.compare(0, 4, "\\\\?\\") == 0) form.erase(0, 4);
  while (!form.empty() && form.back() == '\\') form.pop_back();
  return to_lower_full(form);
}

bool same_path(std::string_view a, std::string_view b) { return comparison_form(a) == comparison_form(b); }

bool is_inside_folder(std::string_view path, std::string_view folder) {
  const std::string inner = comparison_form(path);
  // The added backslash makes the match end at a whole component: "c:\app2\x" does not start with
  // "c:\app\".
  const std::string outer = comparison_form(folder) + '\\';
  return inner.size() > outer.size() && inner.starts_with(outer);
}

std::optional<std::string_view> final_component(std::string_view path) {
  const std::size_t sep = last_separator(path);
  const std::string_view name = sep == std::string_view::npos ? path : path.substr(sep + 1);
  if (name.empty()) return std::nullopt;
  return name;
}

std::optional<std::string_view> parent_folder(std::string_view path) {
  // A trailing separator leaves no final component, so "C:\a\" gives nothing rather than "C:\".
  if (!final_component(path)) return std::nullopt;
  std::size_t end = last_separator(path);
  if (end == std::string_view::npos) return std::nullopt;
  // Remembered because the loop moves end back over a run of separators. For C:\\x, sep is 3 and
  // end drops to 2, so the root keeps its first four characters.
  const std::size_t sep = end;
  while (end > 0 && is_separator(path[end - 1])) --end;
  // Keep the separator of a root: "C:\x" -> "C:\", "\x" -> "\".
  if (end == 0 || (end == 2 && path[1] == ':')) return path.substr(0, sep + 1);
  return path.substr(0, end);
}

std::string_view without_trailing_separators(std::string_view path) {
  while (!path.empty() && is_separator(path.back())) path.remove_suffix(1);
  return path;
}

std::string with_extension(std::string_view path, std::string_view extension) {
  const std::size_t name_start = path.find_last_of("\\/") + 1;  // npos + 1 == 0
  const std::size_t dot = path.rfind('.');
  std::string out(path);
  if (dot != std::string_view::npos && dot > name_start) out.resize(dot);
  out.push_back('.');
  out.append(extension);
  return out;
}

}  // namespace setup
