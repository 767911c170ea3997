/* pack_payload: compresses one file into a raw DEFLATE stream (no zlib or gzip
 * wrapper, no length, no checksum) with libdeflate at its strongest level.
 * The setup program links the result as its payload.
 *
 *   pack_payload <input> <output> [<check output>]
 *
 * The check output, linked beside the stream, holds what the inflated bytes
 * must match: the input's length (8 bytes) and its CRC-32 (4 bytes), both
 * little-endian. Each output is written to <file>.tmp and renamed, so an
 * interrupted build never leaves a truncated one behind. Same input, same
 * output bytes. */
#include <libdeflate.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned char *read_file(const char *path, size_t *size) {
  FILE *f = fopen(path, "rb");
  if (!f) return NULL;
  size_t cap = 1 << 20, len = 0;
  unsigned char *buf = malloc(cap);
  while (buf) {
    len += fread(buf + len, 1, cap - len, f);
    if (len < cap) break;
    unsigned char *bigger = realloc(buf, cap * 2);
    if (!bigger) { free(buf); buf = NULL; break; }
    buf = bigger;
    cap *= 2;
  }
  if (buf && ferror(f)) { free(buf); buf = NULL; }
  fclose(f);
  *size = len;
  return buf;
}

/* Writes the bytes to path.tmp and renames that onto path; 0 on success. */
static int write_file(const char *path, const unsigned char *bytes, size_t size) {
  size_t tmp_len = strlen(path) + 5;
  char *tmp = malloc(tmp_len);
  if (!tmp) return -1;
  snprintf(tmp, tmp_len, "%s.tmp", path);
  FILE *f = fopen(tmp, "wb");
  int failed = !f || fwrite(bytes, 1, size, f) != size;
  if (f && fclose(f) != 0) failed = 1;
  if (!failed && rename(tmp, path) != 0) failed = 1;
  if (failed) remove(tmp);
  free(tmp);
  return failed ? -1 : 0;
}

static void put_le(unsigned char *out, unsigned long long value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = (unsigned char)(value >> (8 * i));
}

int main(int argc, char **argv) {
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: %s <input> <output> [<check output>]\n", argv[0]);
    return 2;
  }
  size_t in_size = 0;
  unsigned char *in = read_file(argv[1], &in_size);
  if (!in) {
    fprintf(stderr, "pack_payload: cannot read %s: %s\n", argv[1], strerror(errno));
    return 1;
  }
  struct libdeflate_compressor *c = libdeflate_alloc_compressor(12);
  if (!c) {
    fprintf(stderr, "pack_payload: cannot create the compressor\n");
    return 1;
  }
  size_t bound = libdeflate_deflate_compress_bound(c, in_size);
  unsigned char *out = malloc(bound);
  size_t out_size = out ? libdeflate_deflate_compress(c, in, in_size, out, bound) : 0;
  if (out_size == 0) {
    fprintf(stderr, "pack_payload: compression of %s failed\n", argv[1]);
    return 1;
  }
  if (write_file(argv[2], out, out_size) != 0) {
    fprintf(stderr, "pack_payload: cannot write %s: %s\n", argv[2], strerror(errno));
    return 1;
  }
  if (argc == 4) {
    unsigned char check[12];
    put_le(check, (unsigned long long)in_size, 8);
    put_le(check + 8, libdeflate_crc32(0, in, in_size), 4);
    if (write_file(argv[3], check, sizeof check) != 0) {
      fprintf(stderr, "pack_payload: cannot write %s: %s\n", argv[3], strerror(errno));
      return 1;
    }
  }
  printf("pack_payload: %s: %zu bytes -> %zu bytes (%.1f %%)\n", argv[1], in_size, out_size,
         in_size ? 100.0 * (double)out_size / (double)in_size : 0.0);
  libdeflate_free_compressor(c);
  free(in);
  free(out);
  return 0;
}
