# Writes the three manifest files from their templates (cmake -P, run by the
# build after the setup file is linked and signed; see WingetManifest.cmake).
file(SHA256 ${SETUP_FILE} INSTALLER_SHA256)
string(TOUPPER ${INSTALLER_SHA256} INSTALLER_SHA256)
file(MAKE_DIRECTORY ${OUT})
configure_file(${TEMPLATES}/version.yaml.in ${OUT}/${PACKAGE_ID}.yaml @ONLY)
configure_file(${TEMPLATES}/installer.yaml.in ${OUT}/${PACKAGE_ID}.installer.yaml @ONLY)
configure_file(${TEMPLATES}/defaultLocale.yaml.in ${OUT}/${PACKAGE_ID}.locale.en-US.yaml @ONLY)
