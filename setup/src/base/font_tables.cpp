/*
 * Judges a font by numbers alone: one check walks the table directory in the raw bytes, the other
 * weighs a face's metrics. They share no state and can run in either order. Each stops at its
 * first failure and returns the reason as text.
 */
#include "base/font_tables.h"

#include <algorithm>
#include <cstdlib>

namespace setup {

namespace {

// Big-endian, as fonts store numbers; it checks no bounds, so callers pass the range through
// inside() first.
std::uint32_t u32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

// Subtracting from the size keeps huge values from wrapping a sum: in 100 bytes, 20 at 90 fails,
// as only 10 remain.
bool inside(std::span<const std::uint8_t> b, std::uint64_t at, std::uint64_t n) { return at <= b.size() && n <= b.size() - at; }

}  // namespace

Status check_table_directory(std::span<const std::uint8_t> file, int index) {
  if (index < 0 || !inside(file, 0, 12)) return Status::failure("too short for a font");
  std::uint64_t directory = 0;
  if (u32(file, 0) == 0x74746366) {  // "ttcf": a collection lists its faces' directories
    if (index >= static_cast<std::int64_t>(u32(file, 8)) || !inside(file, 12 + 4 * std::uint64_t(index), 4)) {
      return Status::failure("no such face in the collection");
    }
    directory = u32(file, 12 + 4 * std::size_t(index));
  } else if (index != 0) {
    return Status::failure("a single font has only face 0");
  }
  if (!inside(file, directory, 12)) return Status::failure("the table directory is past the end of the file");
  const std::uint64_t tables = std::uint64_t{file[directory + 4]} << 8 | file[directory + 5];
  if (!inside(file, directory + 12, 16 * tables)) return Status::failure("the table directory is past the end of the file");
  for (std::uint64_t i = 0; i < tables; ++i) {
    const std::size_t entry = directory + 12 + 16 * i;
    // Table offsets count from the start of the file, even in a collection, so `directory` is not
    // added.
    if (!inside(file, u32(file, entry + 8), u32(file, entry + 12))) return Status::failure("a table is past the end of the file");
  }
  return Status::success();
}

Status check_face_proportions(const FaceMetrics& face) {
  const int em = face.units_per_em;
  if (em < 16 || em > 16384) return Status::failure("an em of fewer than 16 or more than 16384 units");
  // With 1000 units per em, the line height must reach 250.
  if (face.ascender - face.descender < em / 4) return Status::failure("a line height of less than a quarter em");
  const long most = 16L * em;
  const long reach = std::max({std::labs(face.x_min), std::labs(face.y_min), std::labs(face.x_max), std::labs(face.y_max)});
  if (reach > most) return Status::failure("a box reaching more than 16 ems from the origin");
  return Status::success();
}

}  // namespace setup
