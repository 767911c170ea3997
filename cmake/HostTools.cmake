# Tools that run on the build machine: the payload packer (libdeflate from
# libdeflate-dev) and the Unicode table generator (Python).

find_program(HOST_CC NAMES cc gcc REQUIRED)
find_program(PYTHON3 NAMES python3 REQUIRED)

set(pack_payload ${CMAKE_BINARY_DIR}/host/pack_payload)
add_custom_command(
  OUTPUT ${pack_payload}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
  COMMAND ${HOST_CC} -O2 -Wall -Wextra -o ${pack_payload} ${CMAKE_SOURCE_DIR}/tools/pack_payload.c -ldeflate
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/pack_payload.c
  COMMENT "Building the host payload packer"
  VERBATIM)
add_custom_target(host_pack_payload DEPENDS ${pack_payload})

# pack_payload(<output> <input> [CHECK <check output>] [DEPENDS <targets>]):
# raw DEFLATE of one file; with CHECK, the input's length and CRC-32 beside it.
function(pack_payload output input)
  cmake_parse_arguments(arg "" "CHECK" "DEPENDS" ${ARGN})
  add_custom_command(
    OUTPUT ${output} ${arg_CHECK}
    COMMAND ${pack_payload} ${input} ${output} ${arg_CHECK}
    DEPENDS ${pack_payload} host_pack_payload ${input} ${arg_DEPENDS}
    COMMENT "Compressing ${input}"
    VERBATIM)
endfunction()

# generate_unicode_tables(<output .cpp>): the case and white-space tables.
function(generate_unicode_tables output)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${PYTHON3} ${CMAKE_SOURCE_DIR}/tools/gen_unicode_tables.py ${VELMORA_UNICODE_DIR} ${output}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/gen_unicode_tables.py
            ${VELMORA_UNICODE_DIR}/UnicodeData.txt ${VELMORA_UNICODE_DIR}/SpecialCasing.txt
            ${VELMORA_UNICODE_DIR}/PropList.txt ${VELMORA_UNICODE_DIR}/DerivedCoreProperties.txt
    COMMENT "Generating Unicode case and white-space tables"
    VERBATIM)
endfunction()
