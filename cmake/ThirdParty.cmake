# Third-party code compiled with the MinGW toolchain from Debian's packages.
# Nothing here is committed: scripts/install-deps.sh unpacks the sources.

set(libdeflate_src ${VELMORA_DEPS_DIR}/libdeflate)
if(NOT EXISTS ${libdeflate_src}/lib/deflate_decompress.c)
  message(FATAL_ERROR "libdeflate source not found in ${libdeflate_src}; run scripts/install-deps.sh")
endif()
# Only the whole-buffer raw DEFLATE decompressor is needed.
add_library(libdeflate_inflate STATIC
  ${libdeflate_src}/lib/deflate_decompress.c
  ${libdeflate_src}/lib/utils.c
  ${libdeflate_src}/lib/x86/cpu_features.c)
target_include_directories(libdeflate_inflate PUBLIC ${libdeflate_src})
target_compile_options(libdeflate_inflate PRIVATE -O2 -w)

# stb's image decoder: header-only, from libstb-dev.
add_library(stb_headers INTERFACE)
target_include_directories(stb_headers SYSTEM INTERFACE /usr/include/stb)
