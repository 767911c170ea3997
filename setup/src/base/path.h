// Path text rules shared by every part of the program. Pure string functions
// on UTF-8 paths; nothing here touches the file system.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace setup {

bool is_separator(char c);

// True for "X:\...", "X:/..." and paths starting with two separators (UNC and
// \\?\ forms); everything else (relative, drive-relative "X:name", rooted
// "\name") depends on the process's current folder or drive.
bool is_absolute_path(std::string_view path);

// Joins a component to a folder with one backslash. No backslash is added
// after an empty folder or one that already ends with '\' or '/'; a component
// that is an absolute path ("X:\...", "X:/...", or starting with two
// separators: UNC and \\?\ forms) replaces the folder.
std::string join_path(std::string_view folder, std::string_view component);
// The same on UTF-16 text kept exactly as Windows delivered it (a folder
// from the command line may hold what UTF-8 cannot carry).
std::wstring join_path(std::wstring_view folder, std::wstring_view component);

// True when both paths name the same file under the program's one comparison
// rule: Unicode white space trimmed, '/' read as '\', a leading \\?\ removed,
// trailing '\' removed, then the full Unicode lower-case mapping. Short names,
// junctions and relative forms are not resolved: they count as different.
bool same_path(std::string_view a, std::string_view b);
// True when path lies below folder (at any depth) under the same_path rule;
// the folder itself is not inside itself.
bool is_inside_folder(std::string_view path, std::string_view folder);
// The form same_path compares; exposed for tests and for callers that compare
// one path against many.
std::string comparison_form(std::string_view path);

// The text after the last '\' or '/'; nothing when that text is empty.
std::optional<std::string_view> final_component(std::string_view path);
// The path without its final component and the separators before it, keeping
// a root ("C:\" stays "C:\"); nothing when there is no final component or no
// separator before it.
std::optional<std::string_view> parent_folder(std::string_view path);
// The text without its trailing '\' and '/' characters.
std::string_view without_trailing_separators(std::string_view path);

// The path with the extension of its file name replaced ("a.exe" ->
// "a.exe.new" for "exe.new"), or the extension added when there is none.
std::string with_extension(std::string_view path, std::string_view extension);

}  // namespace setup
