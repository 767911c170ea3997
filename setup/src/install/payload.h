// The application executable carried inside the setup program as one raw
// DEFLATE stream (no wrapper, no length, no checksum), inflated whole into
// memory when an install starts. Beside the stream the build stores the
// application's length and CRC-32: a damaged byte inside the stream can
// still inflate, to a damaged application, and that must not be installed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "base/result.h"

namespace setup {

using Bytes = std::vector<std::uint8_t>;

// What the inflated bytes must be.
struct PayloadCheck {
  std::uint64_t length = 0;
  std::uint32_t crc32 = 0;  // the CRC-32 of zlib and PNG
};

// The embedded payload block, as linked into the executable.
std::span<const std::uint8_t> embedded_payload();
// The check stored beside it at build time.
PayloadCheck embedded_payload_check();

// Inflates a complete raw DEFLATE stream of unknown inflated length. The
// output buffer starts at a guess and doubles until the stream fits, never
// beyond what DEFLATE can expand the stream to (1,032 times its size). Every
// failure reads "payload: " and what the decompressor reported.
Expected<Bytes> inflate_raw(std::span<const std::uint8_t> stream);

// Inflates the stream once into exactly check.length bytes and compares the
// CRC-32: a result shorter or longer than that is damage, as is a stored
// length above what the stream can inflate to, refused before any memory is
// taken. Failures read "payload: "; a mismatch names both lengths and
// checksums.
Expected<Bytes> inflate_checked(std::span<const std::uint8_t> stream, const PayloadCheck& check);

// inflate_checked(embedded_payload(), embedded_payload_check()).
Expected<Bytes> inflate_payload();

// Where an install transaction takes the application's bytes from, at the
// step where it inflates: inflate_payload itself, or a result started ahead.
using PayloadSource = std::function<Expected<Bytes>()>;

// inflate_payload started at construction on a thread of its own, for a
// caller that knows an install is coming while it still has other work to do
// (a silent install loads shell32 and COM meanwhile). Nothing is written by
// it. take() waits for the result and hands it over, once; without a thread
// to spare, inflating runs in take() itself.
class PayloadInflatedAhead {
 public:
  PayloadInflatedAhead();
  PayloadInflatedAhead(const PayloadInflatedAhead&) = delete;
  PayloadInflatedAhead& operator=(const PayloadInflatedAhead&) = delete;
  Expected<Bytes> take();

 private:
  std::optional<Expected<Bytes>> result_;
  std::jthread thread_;  // last: it ends before the result it writes is gone
};

}  // namespace setup
