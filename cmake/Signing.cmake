# Optional Authenticode signing of the setup executable with Debian's
# osslsigncode: SHA-256, with the product's description and web page.
#
# Unsigned is the default. To sign, name a PKCS#12 file (certificate and key)
# in VELMORA_SIGN_PKCS12 and give its password one of two ways:
#   VELMORA_SIGN_PASSWORD_FILE  a file holding the password that only its
#                               owner can read (mode 0600 or stricter)
#   VELMORA_SIGN_PASSWORD       the password itself, in the environment of
#                               the build step (cmake --build, ninja)
# VELMORA_SIGN_PKCS12 and VELMORA_SIGN_PASSWORD_FILE are CMake settings whose
# defaults come from environment variables of the same names at the first
# configure. The password itself is never a CMake setting: it would end up in
# CMakeCache.txt and in the build commands. cmake/sign.sh hands it to
# osslsigncode through -readpass (the file, or a pipe), so it is on no command
# line that another user could read in the process list, and in no log.
#
# A signature normally records the time of signing; with SOURCE_DATE_EPOCH in
# the build's environment that time is used instead, so two signed builds of
# one commit are byte-identical too.

set(VELMORA_SIGN_PKCS12 "$ENV{VELMORA_SIGN_PKCS12}" CACHE FILEPATH
    "PKCS#12 file to sign the setup executable with; empty: unsigned")
set(VELMORA_SIGN_PASSWORD_FILE "$ENV{VELMORA_SIGN_PASSWORD_FILE}" CACHE FILEPATH
    "File (mode 0600) holding the PKCS#12 password; empty: VELMORA_SIGN_PASSWORD from the build's environment")
set(VELMORA_SIGN_DESCRIPTION "Velmora DPS Meter by Orvik" CACHE STRING
    "Program name recorded in the signature")
set(VELMORA_SIGN_URL "https://velmora.orvik.games/velmora-dps-meter/" CACHE STRING
    "Web page recorded in the signature")

# velmora_sign(<target>): signs the target's file in place after each link,
# when signing is configured.
function(velmora_sign target)
  if(NOT VELMORA_SIGN_PKCS12)
    return()
  endif()
  if(NOT EXISTS "${VELMORA_SIGN_PKCS12}")
    message(FATAL_ERROR "VELMORA_SIGN_PKCS12: ${VELMORA_SIGN_PKCS12} does not exist")
  endif()
  if(VELMORA_SIGN_PASSWORD_FILE AND NOT EXISTS "${VELMORA_SIGN_PASSWORD_FILE}")
    message(FATAL_ERROR "VELMORA_SIGN_PASSWORD_FILE: ${VELMORA_SIGN_PASSWORD_FILE} does not exist")
  endif()
  find_program(OSSLSIGNCODE osslsigncode REQUIRED)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/sign.sh
            ${OSSLSIGNCODE} ${VELMORA_SIGN_PKCS12} "${VELMORA_SIGN_PASSWORD_FILE}"
            ${VELMORA_SIGN_DESCRIPTION} ${VELMORA_SIGN_URL} $<TARGET_FILE:${target}>
    COMMENT "Signing $<TARGET_FILE_NAME:${target}>"
    VERBATIM)
endfunction()
