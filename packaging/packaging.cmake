# Install rules and packages of the program.
#
# Two layouts, as install components:
# - system: the layout of the Debian package, laid out under the install
#   prefix taken as the root of the file system: the program in its own run
#   directory opt/tavern-browser/, the community's config.ini in
#   etc/tavern-browser/ (the run directory's config.ini links to it), a link
#   usr/bin/tavern-browser, and the desktop entry, icons, metainfo, manual
#   page and documents under usr/share/. `cmake --install` installs this one.
# - portable: one folder tavern-browser-<version>/ holding the program, its
#   config.ini, the desktop entry, README.txt and the icon in icons/
#   (`cmake --install --component portable`).
# `cpack` makes the Debian package of the first and a .tar.gz of the second.

if(NOT TARGET tavern-browser)
  return()
endif()

set(TAVERN_PACKAGE_NAME tavern-browser)
set(TAVERN_APP_ID org.example.community.TavernBrowser)
set(TAVERN_ICON_NAME tavern-browser)
# GTK names the window's class after the program's name, capitalised.
set(TAVERN_WINDOW_CLASS Tavern-browser)
set(TAVERN_RUN_DIRECTORY opt/${TAVERN_PACKAGE_NAME})
set(TAVERN_CONFIG_DIRECTORY etc/${TAVERN_PACKAGE_NAME})
set(TAVERN_PORTABLE_FOLDER ${TAVERN_PACKAGE_NAME}-${PROJECT_VERSION})
set(TAVERN_PACKAGING_SOURCE ${CMAKE_CURRENT_LIST_DIR})
set(TAVERN_PACKAGING_BINARY ${CMAKE_BINARY_DIR}/packaging)

if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  set(CMAKE_INSTALL_PREFIX / CACHE PATH "Root of the installed layout" FORCE)
endif()

option(TAVERN_SEPARATE_DEBUG_INFO
  "Keep the program's debug symbols in tavern-browser.debug beside it, linked by name" OFF)
if(TAVERN_SEPARATE_DEBUG_INFO)
  find_program(TAVERN_OBJCOPY NAMES objcopy REQUIRED)
  add_custom_command(TARGET tavern-browser POST_BUILD
    COMMAND ${TAVERN_OBJCOPY} --only-keep-debug $<TARGET_FILE:tavern-browser>
            $<TARGET_FILE:tavern-browser>.debug
    COMMAND ${TAVERN_OBJCOPY} --remove-section=.gnu_debuglink $<TARGET_FILE:tavern-browser>
    COMMAND ${TAVERN_OBJCOPY} --add-gnu-debuglink=$<TARGET_FILE:tavern-browser>.debug
            $<TARGET_FILE:tavern-browser>
    VERBATIM)
endif()

# Generated files: the desktop entry, the metainfo, the icon's pictures, the
# compressed manual page and changelog, and the links of the system layout.
set(TAVERN_DESKTOP_EXEC ${TAVERN_PACKAGE_NAME})
configure_file(${TAVERN_PACKAGING_SOURCE}/tavern-browser.desktop.in
  ${TAVERN_PACKAGING_BINARY}/${TAVERN_APP_ID}.desktop @ONLY)
configure_file(${TAVERN_PACKAGING_SOURCE}/metainfo.xml.in
  ${TAVERN_PACKAGING_BINARY}/${TAVERN_APP_ID}.metainfo.xml @ONLY)

find_program(TAVERN_RSVG_CONVERT NAMES rsvg-convert REQUIRED)
find_program(TAVERN_GZIP NAMES gzip REQUIRED)
set(TAVERN_ICON_SVG ${TAVERN_PACKAGING_SOURCE}/tavern-browser.svg)
set(TAVERN_GENERATED_FILES)
foreach(size 48 256)
  set(png ${TAVERN_PACKAGING_BINARY}/icons/${size}/${TAVERN_ICON_NAME}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TAVERN_PACKAGING_BINARY}/icons/${size}
    COMMAND ${TAVERN_RSVG_CONVERT} --width=${size} --height=${size} --output=${png}
            ${TAVERN_ICON_SVG}
    DEPENDS ${TAVERN_ICON_SVG}
    COMMENT "Rendering the ${size} px icon"
    VERBATIM)
  list(APPEND TAVERN_GENERATED_FILES ${png})
endforeach()
foreach(pair "tavern-browser.1|tavern-browser.1.gz" "debian/changelog|changelog.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 output)
  # -n leaves out the name and time, so that the same source gives the same file.
  add_custom_command(OUTPUT ${TAVERN_PACKAGING_BINARY}/${output}
    COMMAND ${TAVERN_GZIP} -9n -c ${TAVERN_PACKAGING_SOURCE}/${source}
            > ${TAVERN_PACKAGING_BINARY}/${output}
    DEPENDS ${TAVERN_PACKAGING_SOURCE}/${source}
    VERBATIM)
  list(APPEND TAVERN_GENERATED_FILES ${TAVERN_PACKAGING_BINARY}/${output})
endforeach()
add_custom_target(tavern_packaging_files ALL DEPENDS ${TAVERN_GENERATED_FILES})

# The links point at where the files are once installed at the root.
file(MAKE_DIRECTORY ${TAVERN_PACKAGING_BINARY}/links/bin ${TAVERN_PACKAGING_BINARY}/links/run)
file(CREATE_LINK /${TAVERN_RUN_DIRECTORY}/tavern-browser
  ${TAVERN_PACKAGING_BINARY}/links/bin/tavern-browser SYMBOLIC)
file(CREATE_LINK /${TAVERN_CONFIG_DIRECTORY}/config.ini
  ${TAVERN_PACKAGING_BINARY}/links/run/config.ini SYMBOLIC)

# The icon theme's pictures, in a layout of their own under `root`.
function(tavern_install_icons root component)
  install(FILES ${TAVERN_ICON_SVG}
    DESTINATION ${root}/hicolor/scalable/apps COMPONENT ${component} ${ARGN})
  foreach(size 48 256)
    install(FILES ${TAVERN_PACKAGING_BINARY}/icons/${size}/${TAVERN_ICON_NAME}.png
      DESTINATION ${root}/hicolor/${size}x${size}/apps COMPONENT ${component} ${ARGN})
  endforeach()
endfunction()

# The system layout.
set(share usr/share)
install(TARGETS tavern-browser RUNTIME DESTINATION ${TAVERN_RUN_DIRECTORY} COMPONENT system)
install(TARGETS tavern_web_process LIBRARY DESTINATION ${TAVERN_RUN_DIRECTORY}/web-process
  COMPONENT system)
install(FILES ${TAVERN_PACKAGING_BINARY}/links/run/config.ini
  DESTINATION ${TAVERN_RUN_DIRECTORY} COMPONENT system)
install(FILES ${TAVERN_PACKAGING_SOURCE}/config.ini
  DESTINATION ${TAVERN_CONFIG_DIRECTORY} COMPONENT system)
install(FILES ${TAVERN_PACKAGING_BINARY}/links/bin/tavern-browser
  DESTINATION usr/bin COMPONENT system)
install(FILES ${TAVERN_PACKAGING_BINARY}/${TAVERN_APP_ID}.desktop
  DESTINATION ${share}/applications COMPONENT system)
install(FILES ${TAVERN_PACKAGING_BINARY}/${TAVERN_APP_ID}.metainfo.xml
  DESTINATION ${share}/metainfo COMPONENT system)
tavern_install_icons(${share}/icons system)
install(FILES ${TAVERN_PACKAGING_BINARY}/tavern-browser.1.gz
  DESTINATION ${share}/man/man1 COMPONENT system)
install(FILES ${TAVERN_PACKAGING_SOURCE}/debian/copyright ${TAVERN_PACKAGING_BINARY}/changelog.gz
  DESTINATION ${share}/doc/${TAVERN_PACKAGE_NAME} COMPONENT system)
install(FILES ${TAVERN_PACKAGING_SOURCE}/debian/lintian-overrides
  DESTINATION ${share}/lintian/overrides RENAME ${TAVERN_PACKAGE_NAME} COMPONENT system)

# The portable folder. The program finds its icon in the folder's icons/.
install(TARGETS tavern-browser RUNTIME DESTINATION ${TAVERN_PORTABLE_FOLDER}
  COMPONENT portable EXCLUDE_FROM_ALL)
install(TARGETS tavern_web_process LIBRARY DESTINATION ${TAVERN_PORTABLE_FOLDER}/web-process
  COMPONENT portable EXCLUDE_FROM_ALL)
install(FILES ${TAVERN_PACKAGING_SOURCE}/config.ini ${TAVERN_PACKAGING_SOURCE}/README.txt
  DESTINATION ${TAVERN_PORTABLE_FOLDER} COMPONENT portable EXCLUDE_FROM_ALL)
install(FILES ${TAVERN_PACKAGING_BINARY}/${TAVERN_APP_ID}.desktop
  DESTINATION ${TAVERN_PORTABLE_FOLDER} RENAME ${TAVERN_PACKAGE_NAME}.desktop
  COMPONENT portable EXCLUDE_FROM_ALL)
tavern_install_icons(${TAVERN_PORTABLE_FOLDER}/icons portable EXCLUDE_FROM_ALL)

# The packages.
set(CPACK_PACKAGE_NAME ${TAVERN_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Tavern community")
set(CPACK_PACKAGE_CONTACT "Tavern community <browser@community.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "game community's tabbed web browser")
set(CPACK_PACKAGE_HOMEPAGE_URL "http://community.example.org/")
set(CPACK_PACKAGE_FILE_NAME ${TAVERN_PACKAGE_NAME}-${PROJECT_VERSION})
set(CPACK_TAVERN_ARCHIVE_FILE_NAME ${CPACK_PACKAGE_FILE_NAME}-linux-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/cpack)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_PROJECT_CONFIG_FILE ${TAVERN_PACKAGING_SOURCE}/cpack_generator.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The package's long description; its first line is the summary above.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "A small tabbed web browser that a game community hands to its members as the
front door to its web site. It opens the community's home page, set in
/etc/tavern-browser/config.ini, and opens links that ask for a new window as
tabs. It is built on GTK 3 and WebKitGTK.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Beyond the libraries: software rendering for the web engine, and the fonts
# the window asks for (宋体 is drawn in AR PL UMing, Segoe UI in DejaVu Sans).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1-mesa-dri, fonts-arphic-uming, fonts-dejavu-core")
# The media decoders a member expects (H.264 and AAC in libav, the rest of
# the engine's media elements in -bad and -gl), named here so that a normal
# install brings them whatever the engine's own packaging recommends; and the
# English dictionary of the spell checker.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "gstreamer1.0-libav, gstreamer1.0-plugins-bad, gstreamer1.0-gl, hunspell-en-us")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${TAVERN_PACKAGING_SOURCE}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
cpack_add_component(system DISPLAY_NAME "The installed program")
cpack_add_component(portable DISPLAY_NAME "The portable folder")
