// Raw DEFLATE streams (no wrapper, no length, no checksum) inflated whole
// into memory: the application inside the setup program and the window's
// font are stored so. A damaged byte inside such a stream can still
// inflate, to damaged bytes; a length and a CRC-32 kept beside the stream
// catch that. Errors say what the decompressor found, for the caller to put
// its own name in front.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"

namespace setup {

using Bytes = std::vector<std::uint8_t>;

// What the inflated bytes must be.
struct InflatedCheck {
  std::uint64_t length = 0;
  std::uint32_t crc32 = 0;  // the CRC-32 of zlib and PNG
};

// Inflates a complete raw DEFLATE stream of unknown inflated length. The
// output buffer starts at a guess and doubles until the stream fits, never
// beyond what DEFLATE can expand the stream to (1,032 times its size).
Expected<Bytes> inflate_raw(std::span<const std::uint8_t> stream);

// Inflates the stream once into exactly check.length bytes and compares the
// CRC-32: a result shorter or longer than that is damage, as is a stored
// length above what the stream can inflate to, refused before any memory is
// taken. A mismatch names both lengths and checksums.
Expected<Bytes> inflate_checked(std::span<const std::uint8_t> stream, const InflatedCheck& check);

}  // namespace setup
