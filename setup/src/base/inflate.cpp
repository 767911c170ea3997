#include "base/inflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "base/digits.h"

namespace setup {

namespace {

// Executables compress to 35 to 45 %; three times the input usually fits at
// the first attempt, and each miss doubles the room.
constexpr std::size_t first_guess_factor = 3;
constexpr std::size_t minimum_capacity = 64 * 1024;
// A stream that claims to inflate beyond this is not anything we ship.
constexpr std::size_t maximum_capacity = std::size_t{4} << 30;
// DEFLATE's densest code is a 258-byte match in two bits: no valid stream
// inflates to more than 1,032 bytes for each of its own. A longer result,
// or a stored length above it, can only come from damage.
constexpr std::uint64_t deflate_most_expansion = 1032;

std::uint64_t most_inflated(std::span<const std::uint8_t> stream) {
  return static_cast<std::uint64_t>(stream.size()) * deflate_most_expansion;
}

struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
using Decompressor = std::unique_ptr<libdeflate_decompressor, DecompressorDeleter>;

std::string describe(libdeflate_result result) {
  switch (result) {
    case LIBDEFLATE_BAD_DATA:
      return "the compressed data is invalid or cut short (the decompressor reported bad data)";
    case LIBDEFLATE_SHORT_OUTPUT:
      return "the decompressor produced less output than expected";
    case LIBDEFLATE_INSUFFICIENT_SPACE:
      return "the stream inflates to more than a valid stream of its size can (it is damaged)";
    case LIBDEFLATE_SUCCESS:
      break;
  }
  return "the decompressor failed with code " + std::to_string(static_cast<int>(result));
}

std::string described(std::uint64_t length, std::uint32_t crc) {
  return std::to_string(length) + " bytes with CRC-32 " + hex32_text(crc);
}

// Sizes the buffer to exactly `length` bytes; false when that memory is not there.
bool resize_to(Bytes& out, std::size_t length) {
  try {
    out.resize(length);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

Status out_of_memory_for(std::size_t length) {
  return Status::failure("out of memory for " + std::to_string(length) + " bytes of inflated data");
}

Status no_decompressor() { return Status::failure("cannot create the decompressor (out of memory)"); }

}  // namespace

Expected<Bytes> inflate_raw(std::span<const std::uint8_t> stream) {
  Decompressor decompressor(libdeflate_alloc_decompressor());
  if (!decompressor) return no_decompressor();

  const std::size_t most = static_cast<std::size_t>(std::min<std::uint64_t>(most_inflated(stream), maximum_capacity));
  std::size_t capacity = std::min(std::max(stream.size() * first_guess_factor, minimum_capacity), most);
  Bytes out;
  for (;;) {
    if (!resize_to(out, capacity)) return out_of_memory_for(capacity);
    std::size_t produced = 0;
    const libdeflate_result result = libdeflate_deflate_decompress(decompressor.get(), stream.data(), stream.size(),
                                                                   out.data(), out.size(), &produced);
    if (result == LIBDEFLATE_SUCCESS) {
      out.resize(produced);
      return out;
    }
    if (result != LIBDEFLATE_INSUFFICIENT_SPACE || capacity >= most) return Status::failure(describe(result));
    capacity = capacity > most / 2 ? most : capacity * 2;
  }
}

Expected<Bytes> inflate_checked(std::span<const std::uint8_t> stream, const InflatedCheck& check) {
  // A damaged length field must not make the program ask for gigabytes: the
  // length is judged against the stream before any memory is taken.
  if (check.length > most_inflated(stream) || check.length > maximum_capacity) {
    return Status::failure("the stored length of " + std::to_string(check.length) + " bytes is more than " +
                           std::to_string(stream.size()) + " compressed bytes can inflate to");
  }
  Decompressor decompressor(libdeflate_alloc_decompressor());
  if (!decompressor) return no_decompressor();
  const auto length = static_cast<std::size_t>(check.length);
  Bytes out;
  if (!resize_to(out, length)) return out_of_memory_for(length);
  // One pass into exactly the stored length: output that does not fit is
  // damage, not a reason to grow.
  std::size_t produced = 0;
  const libdeflate_result result =
      libdeflate_deflate_decompress(decompressor.get(), stream.data(), stream.size(), out.data(), length, &produced);
  if (result == LIBDEFLATE_INSUFFICIENT_SPACE) {
    return Status::failure("the inflated data is damaged (more than " + std::to_string(length) + " bytes, expected " +
                           described(check.length, check.crc32) + ")");
  }
  if (result != LIBDEFLATE_SUCCESS) return Status::failure(describe(result));
  const std::uint32_t crc = libdeflate_crc32(0, out.data(), produced);
  if (produced != check.length || crc != check.crc32) {
    return Status::failure("the inflated data is damaged (" + described(produced, crc) + ", expected " +
                           described(check.length, check.crc32) + ")");
  }
  return out;
}

}  // namespace setup
