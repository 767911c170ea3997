#include "install/payload.h"

#include <system_error>

// Bounds of the payload block; see setup/res/payload.S.in.
extern "C" const std::uint8_t velmora_payload_begin[];
extern "C" const std::uint8_t velmora_payload_end[];
extern "C" const std::uint8_t velmora_payload_check[12];

namespace setup {

namespace {

std::uint64_t little_endian(const std::uint8_t* bytes, int count) {
  std::uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

}  // namespace

std::span<const std::uint8_t> embedded_payload() {
  return {velmora_payload_begin, static_cast<std::size_t>(velmora_payload_end - velmora_payload_begin)};
}

InflatedCheck embedded_payload_check() {
  return {little_endian(velmora_payload_check, 8),
          static_cast<std::uint32_t>(little_endian(velmora_payload_check + 8, 4))};
}

Expected<Bytes> inflate_payload() {
  auto inflated = inflate_checked(embedded_payload(), embedded_payload_check());
  if (!inflated.ok()) return Status::failure("payload: " + inflated.error());
  return inflated;
}

PayloadInflatedAhead::PayloadInflatedAhead() {
  try {
    thread_ = std::jthread([this] {
      // Out of memory here leaves no result: take() then tries again on the
      // transaction's thread, where a failure is reported like any other.
      try {
        result_.emplace(inflate_payload());
      } catch (...) {
        result_.reset();
      }
    });
  } catch (const std::system_error&) {
    // no thread: take() inflates
  }
}

Expected<Bytes> PayloadInflatedAhead::take() {
  if (thread_.joinable()) thread_.join();
  if (!result_) return inflate_payload();
  Expected<Bytes> taken = std::move(*result_);
  result_.reset();
  return taken;
}

}  // namespace setup
