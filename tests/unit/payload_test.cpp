#include "install/payload.h"
#include "base/inflate.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <libdeflate.h>

#include <fstream>
#include <iterator>

namespace setup {
namespace {

Bytes read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes embedded() {
  const auto block = embedded_payload();
  return Bytes(block.begin(), block.end());
}

TEST(Payload, InflatesToTheApplicationExecutable) {
  const Bytes app = read_file(APP_EXE_PATH);
  ASSERT_GT(app.size(), 1000u);
  const auto inflated = inflate_payload();
  ASSERT_TRUE(inflated.ok()) << inflated.error();
  EXPECT_EQ(inflated.value(), app);
  EXPECT_LT(embedded_payload().size(), app.size());
}

// A stored block holding "hello", and a fixed-Huffman block holding "a".
const Bytes stored_hello = {0x01, 0x05, 0x00, 0xFA, 0xFF, 'h', 'e', 'l', 'l', 'o'};

TEST(Payload, InflatesHandMadeStreams) {
  const auto hello = inflate_raw(stored_hello);
  ASSERT_TRUE(hello.ok()) << hello.error();
  EXPECT_EQ(std::string(hello.value().begin(), hello.value().end()), "hello");

  const Bytes empty_final_stored = {0x01, 0x00, 0x00, 0xFF, 0xFF};
  const auto empty = inflate_raw(empty_final_stored);
  ASSERT_TRUE(empty.ok()) << empty.error();
  EXPECT_TRUE(empty.value().empty());
}

TEST(Payload, GrowsTheOutputUntilAHighlyCompressedStreamFits) {
  // Fixed-Huffman block: "a", then <length 258, distance 1> repeated: more
  // than a thousand times its own size, far beyond the first guess.
  Bytes out;
  std::uint32_t acc = 0;
  int bits = 0;
  auto put = [&](std::uint32_t value, int n) {  // LSB first
    acc |= value << bits;
    bits += n;
    while (bits >= 8) {
      out.push_back(static_cast<std::uint8_t>(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  auto put_code = [&](std::uint32_t code, int n) {  // Huffman codes go MSB first
    for (int i = n - 1; i >= 0; --i) put((code >> i) & 1, 1);
  };
  put(1, 1);  // final block
  put(1, 2);  // fixed Huffman
  put_code(0x30 + 'a', 8);  // literal 'a'
  const int repeats = 2000;
  for (int i = 0; i < repeats; ++i) {
    put_code(0xC5, 8);  // length symbol 285: length 258, 8-bit code 11000101
    put_code(0, 5);     // distance code 0: distance 1
  }
  put_code(0, 7);  // end of block (symbol 256)
  put(0, 7);       // flush
  const auto inflated = inflate_raw(out);
  ASSERT_TRUE(inflated.ok()) << inflated.error();
  EXPECT_EQ(inflated.value().size(), 1u + 258u * repeats);
  EXPECT_GT(inflated.value().size(), out.size() * 100);
  EXPECT_EQ(std::count(inflated.value().begin(), inflated.value().end(), 'a'),
            static_cast<std::ptrdiff_t>(inflated.value().size()));
}

void expect_payload_failure(const Bytes& stream, const std::string& what) {
  const auto result = inflate_raw(stream);
  ASSERT_FALSE(result.ok()) << what << " inflated to " << result.value().size() << " bytes";
  EXPECT_GT(result.error().size(), 10u) << result.error();
}

TEST(Payload, EveryCutOfTheStreamFails) {
  const Bytes full = embedded();
  // Every cut near the end (where the final block ends) and a spread of cuts elsewhere.
  for (std::size_t keep = 0; keep < full.size(); keep += (full.size() - keep > 64 ? 997 : 1)) {
    expect_payload_failure(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(keep)),
                           "cut to " + std::to_string(keep) + " bytes");
  }
}

TEST(Payload, DamagedStreamsFail) {
  expect_payload_failure({}, "empty");
  expect_payload_failure({0x07}, "reserved block type 3");
  expect_payload_failure({0x01, 0x05, 0x00, 0x00, 0x00, 'h', 'e', 'l', 'l', 'o'}, "stored length without its complement");
  // A zlib header is not a raw stream.
  expect_payload_failure({0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}, "zlib wrapper");
  // A dynamic-Huffman block with an oversubscribed code-length code.
  expect_payload_failure({0x05, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "bad code table");
}

// Raw DEFLATE has no checksum: a damaged byte may still inflate (to other
// bytes). The stored check refuses every such result, and failures keep
// their form.
TEST(Payload, DamagedBytesNeverPassTheCheck) {
  const Bytes full = embedded();
  int inflated_anyway = 0;
  for (std::size_t at = 0; at < full.size(); at += full.size() / 211 + 1) {
    Bytes damaged = full;
    damaged[at] ^= 0x10;
    if (inflate_raw(damaged).ok()) ++inflated_anyway;
    const auto result = inflate_checked(damaged, embedded_payload_check());
    ASSERT_FALSE(result.ok()) << "byte " << at;
    EXPECT_FALSE(result.error().empty());
  }
  EXPECT_GT(inflated_anyway, 0) << "no damage that the decompressor alone would have let through";
}

TEST(Payload, TheStoredCheckIsTheApplicationsLengthAndCrc) {
  const Bytes app = read_file(APP_EXE_PATH);
  const InflatedCheck check = embedded_payload_check();
  EXPECT_EQ(check.length, app.size());
  EXPECT_EQ(check.crc32, libdeflate_crc32(0, app.data(), app.size()));
}

TEST(Payload, AMismatchNamesBothLengthsAndChecksums) {
  // "hello": 5 bytes, CRC-32 0x3610A686.
  ASSERT_TRUE(inflate_checked(stored_hello, {5, 0x3610A686}).ok());
  const auto wrong_crc = inflate_checked(stored_hello, {5, 0x3610A687});
  ASSERT_FALSE(wrong_crc.ok());
  EXPECT_EQ(wrong_crc.error(),
            "the inflated data is damaged (5 bytes with CRC-32 0x3610A686, expected 5 bytes with CRC-32 "
            "0x3610A687)");
  const auto wrong_length = inflate_checked(stored_hello, {6, 0x3610A686});
  ASSERT_FALSE(wrong_length.ok());
  EXPECT_NE(wrong_length.error().find("expected 6 bytes"), std::string::npos) << wrong_length.error();
}

// The stored length is the one size the payload is inflated into: a stream
// that inflates to more is damage (never a reason to grow), and a length the
// stream cannot reach (DEFLATE expands at most 1,032 times) is refused.
TEST(Payload, TheStoredLengthIsTheOnlySizeInflatedInto) {
  const std::uint32_t crc = 0x3610A686;  // of "hello"
  const std::uint64_t bound = stored_hello.size() * 1032;
  struct Case {
    std::uint64_t length;
    const char* error_part;  // nullptr: inflates
  } cases[] = {
      {5, nullptr},
      {4, "damaged (more than 4 bytes, expected 4 bytes with CRC-32 0x3610A686)"},
      {0, "damaged (more than 0 bytes, expected 0 bytes"},
      {6, "damaged (5 bytes with CRC-32 0x3610A686, expected 6 bytes"},
      {bound, "damaged (5 bytes with CRC-32 0x3610A686, expected 10320 bytes"},
      {bound + 1, "the stored length of 10321 bytes is more than 10 compressed bytes can inflate to"},
      {std::uint64_t{3} << 30, "the stored length of 3221225472 bytes is more than 10 compressed bytes"},
      {~std::uint64_t{0}, "the stored length of 18446744073709551615 bytes is more than"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const auto result = inflate_checked(stored_hello, {c.length, crc});
    if (!c.error_part) {
      ASSERT_TRUE(result.ok()) << result.error();
      EXPECT_EQ(std::string(result.value().begin(), result.value().end()), "hello");
      continue;
    }
    ASSERT_FALSE(result.ok());
    EXPECT_NE(result.error().find(c.error_part), std::string::npos) << result.error();
  }
}

// A damaged byte that makes the real payload inflate longer than stored is
// refused in the one pass; the undamaged payload still fits its length exactly.
TEST(Payload, ThePayloadFitsItsStoredLengthExactly) {
  const Bytes full = embedded();
  InflatedCheck check = embedded_payload_check();
  ASSERT_TRUE(inflate_checked(full, check).ok());
  check.length -= 1;
  const auto shorter_room = inflate_checked(full, check);
  ASSERT_FALSE(shorter_room.ok());
  EXPECT_NE(shorter_room.error().find("damaged (more than"), std::string::npos) << shorter_room.error();
}

}  // namespace
}  // namespace setup
