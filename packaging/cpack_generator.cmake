# Read by cpack once per generator: the Debian package holds the system
# layout, the archive the portable folder.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL system)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL portable)
  set(CPACK_ARCHIVE_FILE_NAME ${CPACK_TAVERN_ARCHIVE_FILE_NAME})
endif()
