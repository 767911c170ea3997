#include "base/version_block.h"

#include <vector>

#include "base/utf.h"

namespace setup {

namespace {

// One node of the block: its length, its key, then (aligned to four bytes)
// its value and its children, all within its length.
struct Node {
  std::u16string key;
  std::span<const std::uint8_t> value_and_children;  // everything after the key
  std::span<const std::uint8_t> children;            // after the value (nodes with a binary value)
};

std::uint16_t read16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

std::size_t aligned(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

// The node at the start of the bytes and its length; nothing when it does
// not fit in them.
std::optional<Node> node_at(std::span<const std::uint8_t> bytes, std::size_t& length) {
  constexpr std::size_t header = 6;
  if (bytes.size() < header) return std::nullopt;
  length = read16(bytes, 0);
  if (length < header || length > bytes.size()) return std::nullopt;
  const std::span<const std::uint8_t> node = bytes.first(length);
  const std::size_t value_length = read16(node, 2);
  const bool text = read16(node, 4) == 1;
  Node out;
  std::size_t at = header;
  for (;; at += 2) {
    if (at + 2 > node.size()) return std::nullopt;
    const char16_t unit = read16(node, at);
    if (unit == 0) break;
    out.key.push_back(unit);
  }
  at = std::min(aligned(at + 2), node.size());
  out.value_and_children = node.subspan(at);
  const std::size_t value_bytes = text ? value_length * 2 : value_length;
  out.children = node.subspan(std::min(aligned(at + value_bytes), node.size()));
  return out;
}

// The nodes one after another in the bytes, each starting four-aligned.
std::vector<Node> nodes_in(std::span<const std::uint8_t> bytes) {
  std::vector<Node> nodes;
  while (!bytes.empty()) {
    std::size_t length = 0;
    auto node = node_at(bytes, length);
    if (!node) break;
    nodes.push_back(std::move(*node));
    bytes = bytes.subspan(std::min(aligned(length), bytes.size()));
  }
  return nodes;
}

std::u16string u16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// A string's value is its text up to the NUL; the value's stated length is
// not trusted (resource compilers count it in bytes or in characters).
std::string text_of(std::span<const std::uint8_t> value) {
  std::wstring units;
  for (std::size_t at = 0; at + 2 <= value.size(); at += 2) {
    const std::uint16_t unit = read16(value, at);
    if (unit == 0) break;
    units.push_back(static_cast<wchar_t>(unit));
  }
  return utf8_from_utf16(units);
}

}  // namespace

std::optional<std::string> version_string(std::span<const std::uint8_t> block, std::string_view key) {
  std::size_t length = 0;
  const auto root = node_at(block, length);
  if (!root || root->key != u16("VS_VERSION_INFO")) return std::nullopt;
  const std::u16string wanted = u16(key);
  for (const Node& info : nodes_in(root->children)) {
    if (info.key != u16("StringFileInfo")) continue;
    for (const Node& table : nodes_in(info.value_and_children)) {
      for (const Node& string : nodes_in(table.value_and_children)) {
        if (string.key == wanted) return text_of(string.value_and_children);
      }
    }
  }
  return std::nullopt;
}

}  // namespace setup
