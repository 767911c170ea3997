// The application executable carried inside the setup program as one raw
// DEFLATE stream (no wrapper, no length, no checksum), inflated whole into
// memory when an install starts.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/result.h"

namespace setup {

using Bytes = std::vector<std::uint8_t>;

// The embedded payload block, as linked into the executable.
std::span<const std::uint8_t> embedded_payload();

// Inflates a complete raw DEFLATE stream. The inflated length is not known in
// advance: the output buffer starts from a guess and grows until the stream
// fits. Every failure reads "payload: " and what the decompressor reported.
Expected<Bytes> inflate_raw(std::span<const std::uint8_t> stream);

// inflate_raw(embedded_payload()).
Expected<Bytes> inflate_payload();

}  // namespace setup
