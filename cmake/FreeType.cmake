# FreeType from Debian's source package, built with only the modules the
# window's fonts need (cmake/freetype: the module list, the options changed
# from FreeType's own, and the rasteriser's bound on a glyph's size). Used by
# the setup's build and, natively, by the fuzz targets.
#
#   velmora_add_freetype(<target> <freetype source folder>)
set(velmora_freetype_config ${CMAKE_CURRENT_LIST_DIR}/freetype)
function(velmora_add_freetype target ft_src)
  if(NOT EXISTS ${ft_src}/src/base/ftbase.c)
    message(FATAL_ERROR "FreeType source not found in ${ft_src}; run scripts/install-deps.sh")
  endif()
  add_library(${target} STATIC
    ${ft_src}/src/base/ftsystem.c
    ${ft_src}/src/base/ftinit.c
    ${ft_src}/src/base/ftdebug.c
    ${ft_src}/src/base/ftbase.c
    ${ft_src}/src/base/ftbitmap.c
    ${ft_src}/src/base/ftsynth.c
    ${ft_src}/src/sfnt/sfnt.c
    ${ft_src}/src/truetype/truetype.c
    ${ft_src}/src/cff/cff.c
    ${ft_src}/src/psaux/psaux.c
    ${ft_src}/src/psnames/psnames.c
    ${ft_src}/src/pshinter/pshinter.c
    ${ft_src}/src/autofit/autofit.c
    ${ft_src}/src/smooth/smooth.c
    ${velmora_freetype_config}/bounded_smooth.cpp)
  # The project's configuration comes first: its ftoption.h includes
  # FreeType's own and changes it.
  target_include_directories(${target} SYSTEM BEFORE PUBLIC ${velmora_freetype_config} ${ft_src}/include)
  target_compile_definitions(${target} PRIVATE FT2_BUILD_LIBRARY)
  # FreeType's own code as it comes; the bound is ours.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C>:-w> $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>)
endfunction()
