// The application executable carried inside the setup program as one raw
// DEFLATE stream, inflated whole into memory when an install starts. Beside
// the stream the build stores the application's length and CRC-32: a
// damaged byte inside the stream can still inflate, to a damaged
// application, and that must not be installed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <thread>

#include "base/inflate.h"
#include "base/result.h"

namespace setup {

// The embedded payload block, as linked into the executable.
std::span<const std::uint8_t> embedded_payload();
// The check stored beside it at build time.
InflatedCheck embedded_payload_check();

// inflate_checked(embedded_payload(), embedded_payload_check()); failures
// read "payload: " and what the decompressor or the check found.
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
