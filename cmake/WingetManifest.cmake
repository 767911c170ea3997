# The Windows package manager's manifest for the built setup file: the
# multi-file form of schema 1.10.0 (version, installer and default-locale
# files) under build/winget/, written after every build of the setup file
# (and after its signing), since it carries the file's SHA-256.
#
# Its names and values come from where the program takes its own: the
# version from VELMORA_VERSION, the display name, publisher, web page and
# uninstall key from setup/src/sys/product.h, so AppsAndFeaturesEntries
# matches the uninstall entry the program writes. The switches and return
# codes follow the command line (setup/src/command_line.h): /S installs
# silently, /passive with the window's progress and no questions, /dir= names
# the folder of a first install; 0 is the only success, 1 a failed install.

set(VELMORA_INSTALLER_URL "" CACHE STRING
    "Where the package manager downloads the setup file from (https); empty: a placeholder under the product's web page")

set(VELMORA_WINGET_ID Orvik.VelmoraDpsMeter)

# velmora_product_constant(<out> <name>): the text of a string constant of
# product.h, with the C escapes of backslashes undone.
function(velmora_product_constant out name)
  file(READ ${CMAKE_SOURCE_DIR}/setup/src/sys/product.h product_h)
  if(NOT product_h MATCHES "${name} =[ \n]*\"([^\"]*)\"")
    message(FATAL_ERROR "setup/src/sys/product.h has no string constant ${name}")
  endif()
  string(REPLACE "\\\\" "\\" value "${CMAKE_MATCH_1}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/setup/src/sys/product.h)

# velmora_winget_manifest(<setup target>)
function(velmora_winget_manifest target)
  velmora_product_constant(display_name DISPLAY_NAME)
  velmora_product_constant(product_name PRODUCT_NAME)
  velmora_product_constant(publisher PUBLISHER)
  velmora_product_constant(product_url PRODUCT_URL)
  velmora_product_constant(uninstall_key UNINSTALL_KEY)
  # The package manager finds an installed app by the name of its uninstall key.
  string(REGEX REPLACE ".*\\\\" "" product_code "${uninstall_key}")
  string(REGEX REPLACE "^(https?://[^/]+/).*" "\\1" publisher_url "${product_url}")

  set(installer_url "${VELMORA_INSTALLER_URL}")
  if(NOT installer_url)
    set(installer_url "${product_url}download/${VELMORA_VERSION}/VelmoraDpsMeter-Setup.exe")
  endif()
  if(NOT installer_url MATCHES "^[Hh][Tt][Tt][Pp][Ss]?://.+$")
    message(FATAL_ERROR "VELMORA_INSTALLER_URL is \"${installer_url}\": give an http or https address")
  endif()

  set(templates ${CMAKE_SOURCE_DIR}/cmake/winget)
  set(out ${CMAKE_BINARY_DIR}/winget)
  set(files ${VELMORA_WINGET_ID}.yaml ${VELMORA_WINGET_ID}.installer.yaml ${VELMORA_WINGET_ID}.locale.en-US.yaml)
  list(TRANSFORM files PREPEND ${out}/ OUTPUT_VARIABLE outputs)
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND}
            -DSETUP_FILE=$<TARGET_FILE:${target}> -DTEMPLATES=${templates} -DOUT=${out}
            -DPACKAGE_ID=${VELMORA_WINGET_ID} -DVERSION=${VELMORA_VERSION} -DINSTALLER_URL=${installer_url}
            -DDISPLAY_NAME=${display_name} -DPRODUCT_NAME=${product_name} -DPUBLISHER=${publisher}
            -DPUBLISHER_URL=${publisher_url} -DPRODUCT_URL=${product_url} -DPRODUCT_CODE=${product_code}
            -P ${CMAKE_SOURCE_DIR}/cmake/write-winget-manifest.cmake
    DEPENDS ${target} ${CMAKE_SOURCE_DIR}/cmake/write-winget-manifest.cmake
            ${templates}/version.yaml.in ${templates}/installer.yaml.in ${templates}/defaultLocale.yaml.in
    COMMENT "Writing the package manifest in winget/"
    VERBATIM)
  add_custom_target(winget_manifest ALL DEPENDS ${outputs})
endfunction()
