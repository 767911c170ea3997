/* pack_payload: compresses one file into a raw DEFLATE stream (no zlib or gzip
 * wrapper, no length, no checksum) with libdeflate at its strongest level.
 * The setup program links the result as its payload.
 *
 *   pack_payload <input> <output>
 *
 * The output is written to <output>.tmp and renamed, so an interrupted build
 * never leaves a truncated payload behind. Same input, same output bytes. */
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

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s <input> <output>\n", argv[0]);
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
  size_t tmp_len = strlen(argv[2]) + 5;
  char *tmp = malloc(tmp_len);
  snprintf(tmp, tmp_len, "%s.tmp", argv[2]);
  FILE *f = fopen(tmp, "wb");
  if (!f || fwrite(out, 1, out_size, f) != out_size || fclose(f) != 0 || rename(tmp, argv[2]) != 0) {
    fprintf(stderr, "pack_payload: cannot write %s: %s\n", argv[2], strerror(errno));
    remove(tmp);
    return 1;
  }
  printf("pack_payload: %s: %zu bytes -> %zu bytes (%.1f %%)\n", argv[1], in_size, out_size,
         in_size ? 100.0 * (double)out_size / (double)in_size : 0.0);
  libdeflate_free_compressor(c);
  free(in);
  free(out);
  free(tmp);
  return 0;
}
