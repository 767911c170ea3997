# Delay-loaded system DLLs. A target given to velmora_delay_load links the
# named DLLs through delay-load import libraries instead of MinGW-w64's
# plain ones: each DLL is loaded on the first call into it rather than
# before the program's entry, so work that needs none of them starts at
# once and a DLL that one mode never calls is never loaded.
#
# The libraries are named like the plain ones (libuser32.a and so on) in a
# folder searched first for that target alone, so the target's -luser32,
# wherever in its link line it comes from, takes the delay-load one.
find_program(VELMORA_NM NAMES ${CMAKE_NM} x86_64-w64-mingw32-nm REQUIRED)
find_program(VELMORA_DLLTOOL NAMES ${CMAKE_DLLTOOL} x86_64-w64-mingw32-dlltool REQUIRED)

function(velmora_delay_load target)
  set(dir ${CMAKE_BINARY_DIR}/delay-load)
  set(outputs)
  foreach(name IN LISTS ARGN)
    find_library(VELMORA_IMPORT_LIB_${name} NAMES lib${name}.a REQUIRED NO_CACHE)
    set(out ${dir}/lib${name}.a)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${CMAKE_SOURCE_DIR}/cmake/delay-import-lib.sh ${VELMORA_NM} ${VELMORA_DLLTOOL}
              ${VELMORA_IMPORT_LIB_${name}} ${name}.dll ${out}
      DEPENDS ${CMAKE_SOURCE_DIR}/cmake/delay-import-lib.sh ${VELMORA_IMPORT_LIB_${name}}
      COMMENT "Delay-load import library of ${name}.dll"
      VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  add_custom_target(${target}_delay_load DEPENDS ${outputs})
  add_dependencies(${target} ${target}_delay_load)
  target_link_directories(${target} BEFORE PRIVATE ${dir})
  # The helper that loads a DLL on its first call.
  target_link_libraries(${target} PRIVATE delayimp)
  set_property(TARGET ${target} PROPERTY VELMORA_DELAY_LOADED ${ARGN})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${outputs})
endfunction()
