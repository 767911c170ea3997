# Third-party code compiled with the MinGW toolchain from Debian's packages.
# Nothing here is committed: scripts/install-deps.sh unpacks the sources.

set(libdeflate_src ${VELMORA_DEPS_DIR}/libdeflate)
if(NOT EXISTS ${libdeflate_src}/lib/deflate_decompress.c)
  message(FATAL_ERROR "libdeflate source not found in ${libdeflate_src}; run scripts/install-deps.sh")
endif()
# Only the whole-buffer raw DEFLATE decompressor and the CRC-32 are needed.
add_library(libdeflate_inflate STATIC
  ${libdeflate_src}/lib/deflate_decompress.c
  ${libdeflate_src}/lib/crc32.c
  ${libdeflate_src}/lib/utils.c
  ${libdeflate_src}/lib/x86/cpu_features.c)
target_include_directories(libdeflate_inflate PUBLIC ${libdeflate_src})
target_compile_options(libdeflate_inflate PRIVATE -O2 -w)

# stb's image decoder: header-only, from libstb-dev.
add_library(stb_headers INTERFACE)
target_include_directories(stb_headers SYSTEM INTERFACE /usr/include/stb)

# FreeType rasterises the fonts' glyphs (through the toolkit's FreeType
# font builder, and for characters added to a built atlas).
include(${CMAKE_CURRENT_LIST_DIR}/FreeType.cmake)
velmora_add_freetype(freetype ${VELMORA_DEPS_DIR}/freetype)
target_compile_options(freetype PRIVATE -Os)

# Dear ImGui with its Win32, OpenGL 3 and OpenGL 2 backends. opengl32 and
# dwmapi are not in the system's KnownDLLs list, so nothing may import them
# statically: the OpenGL 3 backend's own loader opens opengl32 at run time
# (confined to System32 by the process's DLL search setting), and the Win32
# backend's few DWM calls and the OpenGL 2 backend's OpenGL 1.1 calls resolve
# to the program's own definitions of those functions, which load the DLL from
# System32 when first used (setup/src/sys/system_dlls.cpp, setup/src/ui/shell/opengl2_functions.cpp).
set(imgui_src ${VELMORA_DEPS_DIR}/imgui)
if(NOT EXISTS ${imgui_src}/imgui.cpp)
  message(FATAL_ERROR "Dear ImGui source not found in ${imgui_src}; run scripts/install-deps.sh")
endif()
add_library(imgui STATIC
  ${imgui_src}/imgui.cpp
  ${imgui_src}/imgui_draw.cpp
  ${imgui_src}/imgui_tables.cpp
  ${imgui_src}/imgui_widgets.cpp
  ${imgui_src}/misc/cpp/imgui_stdlib.cpp
  ${imgui_src}/misc/freetype/imgui_freetype.cpp
  ${imgui_src}/backends/imgui_impl_win32.cpp
  ${imgui_src}/backends/imgui_impl_opengl3.cpp
  ${imgui_src}/backends/imgui_impl_opengl2.cpp)
target_include_directories(imgui SYSTEM PUBLIC ${imgui_src} ${imgui_src}/backends ${imgui_src}/misc/cpp
                                               ${imgui_src}/misc/freetype)
target_link_libraries(imgui PUBLIC freetype)
# IMGUI_USE_WCHAR32: ImGui's characters are 32 bits wide, so the text field
# keeps characters above U+FFFF (an emoji or a rare ideograph in a folder
# name) instead of turning them into U+FFFD on the first edit, and such
# characters can be baked into the font atlas.
# IMGUI_ENABLE_FREETYPE: the atlas is built by FreeType, and the toolkit's
# own stb_truetype builder is left out.
target_compile_definitions(imgui PUBLIC
  IMGUI_ENABLE_FREETYPE
  IMGUI_USE_WCHAR32
  IMGUI_DISABLE_OBSOLETE_FUNCTIONS
  IMGUI_DISABLE_DEMO_WINDOWS IMGUI_DISABLE_METRICS_WINDOW
  IMGUI_IMPL_WIN32_DISABLE_GAMEPAD
  IMGUI_DISABLE_WIN32_DEFAULT_IME_FUNCTIONS
  IMGUI_DISABLE_FILE_FUNCTIONS)
# No file functions: the window keeps no settings or log file. Size over
# speed: the window draws a few hundred vertices a frame.
target_compile_options(imgui PRIVATE -Os -w)
# ImGui's sscanf (settings text it never reads, number fields it does not
# have) is the system C library's, not MinGW's portable one with its own
# floating-point parsing: about 25 KB less. stdio.h comes first, before any
# C++ library header switches MinGW's own stdio on for good.
target_compile_definitions(imgui PRIVATE __USE_MINGW_ANSI_STDIO=0)
target_compile_options(imgui PRIVATE -include stdio.h)
velmora_link_time_optimised(libdeflate_inflate freetype imgui)
