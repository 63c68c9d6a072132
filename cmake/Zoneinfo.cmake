# The time-zone database that torvik reads (ZONEINFO, by default
# vendor/tzdata/zoneinfo.zip under its working directory), zipped from the system's
# zoneinfo. It is placed in the torvik folder of the build (the installation folder)
# and in the build root (the working directory of the tests).
set(QUARN_ZONEINFO_SOURCE /usr/share/zoneinfo CACHE PATH "System zoneinfo folder zipped for torvik")
find_program(QUARN_ZIP zip REQUIRED)
set(quarn_zoneinfo_zip ${CMAKE_BINARY_DIR}/torvik/vendor/tzdata/zoneinfo.zip)
set(quarn_zoneinfo_zip_root ${CMAKE_BINARY_DIR}/vendor/tzdata/zoneinfo.zip)
add_custom_command(
  OUTPUT ${quarn_zoneinfo_zip} ${quarn_zoneinfo_zip_root}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/torvik/vendor/tzdata
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/vendor/tzdata
  COMMAND ${CMAKE_COMMAND} -E rm -f ${quarn_zoneinfo_zip}.tmp
  # Stored, not deflated; links are followed so that every alias is a zone file.
  COMMAND ${QUARN_ZIP} -q -r -X -0 ${quarn_zoneinfo_zip}.tmp .
          -x "posix/*" "right/*" "*.tab" "*.zi" "leap-seconds.list" "leapseconds" "SECURITY"
  COMMAND ${CMAKE_COMMAND} -E rename ${quarn_zoneinfo_zip}.tmp ${quarn_zoneinfo_zip}
  COMMAND ${CMAKE_COMMAND} -E copy ${quarn_zoneinfo_zip} ${quarn_zoneinfo_zip_root}
  WORKING_DIRECTORY ${QUARN_ZONEINFO_SOURCE}
  DEPENDS ${QUARN_ZONEINFO_SOURCE}/tzdata.zi
  COMMENT "Zipping the time-zone database"
  VERBATIM)
add_custom_target(quarn_zoneinfo ALL DEPENDS ${quarn_zoneinfo_zip} ${quarn_zoneinfo_zip_root})
