// Times inflating a raw DEFLATE file the way an install does (whole buffer,
// growing output): inflate_bench <file.deflate> [rounds]
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "base/inflate.h"

// Reads the file into memory once, outside the timing, then inflates those same bytes each round
// and keeps the fastest. The clock stops before the result is checked, and the first failure ends
// the run with code 1.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: inflate_bench <file.deflate> [rounds]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const setup::Bytes stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 10;
  double best = 1e9;
  std::size_t size = 0;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const auto out = setup::inflate_raw(stream);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!out.ok()) {
      std::fprintf(stderr, "%s\n", out.error().c_str());
      return 1;
    }
    size = out.value().size();
    best = ms < best ? ms : best;
  }
  std::printf("%zu bytes -> %zu bytes, best of %d: %.1f ms\n", stream.size(), size, rounds, best);
  return 0;
}
