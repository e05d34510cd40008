# Installation and the Debian package (`make package`).
#
# The host loads data/app.so from beside its own executable, so both live in
# lib/tamsel; bin/tamsel is a link to it (Qt finds the executable's real folder).

include(GNUInstallDirs)
set(TAMSEL_LIB_DIR ${CMAKE_INSTALL_LIBDIR}/tamsel)

install(TARGETS tamsel RUNTIME DESTINATION ${TAMSEL_LIB_DIR})
install(TARGETS app LIBRARY DESTINATION ${TAMSEL_LIB_DIR}/data)
install(TARGETS tamsel-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
file(RELATIVE_PATH link_target /usr/${CMAKE_INSTALL_BINDIR} /usr/${TAMSEL_LIB_DIR}/tamsel)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
file(CREATE_LINK ${link_target} ${CMAKE_BINARY_DIR}/package/tamsel SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/package/tamsel DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES resources/linux/tamsel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES resources/linux/tamsel-mime.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME tamsel.xml)

# The icons, drawn by the logo's own code.
add_executable(tamsel_icon resources/linux/render_icon.cpp)
target_link_libraries(tamsel_icon PRIVATE tamsel_core)
set(icons)
foreach(size 48 64 128 256)
  set(icon ${CMAKE_BINARY_DIR}/package/icons/${size}/tamsel.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/package/icons/${size}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:tamsel_icon> ${size} ${icon}
    DEPENDS tamsel_icon VERBATIM)
  list(APPEND icons ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(tamsel_icons ALL DEPENDS ${icons})
# The same pictures are the host window's icon.
qt_add_resources(tamsel_host window_icon PREFIX /window-icon BASE ${CMAKE_BINARY_DIR}/package/icons FILES ${icons})

# The manual pages, the changelog and the copyright notice, as Debian keeps them.
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/tamsel)
file(STRINGS resources/linux/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^tamsel \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "resources/linux/changelog does not begin with version ${PROJECT_VERSION}")
endif()
set(docs)
foreach(page tamsel tamsel-cli)
  configure_file(resources/linux/${page}.1.in ${CMAKE_BINARY_DIR}/package/man/${page}.1 @ONLY)
  list(APPEND docs ${CMAKE_BINARY_DIR}/package/man/${page}.1)
endforeach()
configure_file(resources/linux/changelog ${CMAKE_BINARY_DIR}/package/doc/changelog COPYONLY)
list(APPEND docs ${CMAKE_BINARY_DIR}/package/doc/changelog)
set(gzipped)
foreach(file ${docs})
  # Most compression and no name or time stamp inside, so that builds are alike.
  add_custom_command(OUTPUT ${file}.gz COMMAND gzip -9nkf ${file} DEPENDS ${file} VERBATIM)
  list(APPEND gzipped ${file}.gz)
endforeach()
add_custom_target(tamsel_docs ALL DEPENDS ${gzipped})
install(FILES ${CMAKE_BINARY_DIR}/package/man/tamsel.1.gz ${CMAKE_BINARY_DIR}/package/man/tamsel-cli.1.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/package/doc/changelog.gz resources/linux/copyright DESTINATION ${doc_dir})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tamsel)
set(CPACK_PACKAGE_VENDOR "Tamsel")
set(CPACK_PACKAGE_CONTACT "Tamsel developers <dev@tamsel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "editor for machine cycle timing charts")
set(CPACK_PACKAGE_DESCRIPTION "Plans what every station and actuator of a machine does during one machine
cycle: actions with start and duration angles on lanes, predecessor links,
phase zones, bar and circular views, critical chain, cycle statistics, and
exports to SVG, PNG, PDF, CSV and a cam-switch table for the PLC.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# Libraries from the binaries; what is loaded at run time is named here: the
# Chinese font and OpenSSL for HTTPS.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, libssl3")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "shared-mime-info, desktop-file-utils, hicolor-icon-theme")
include(CPack)

add_test(NAME DesktopEntryAndMimeType COMMAND ${CMAKE_SOURCE_DIR}/tests/package/desktop_files.sh)
add_test(NAME PackageLintsClean COMMAND ${CMAKE_SOURCE_DIR}/tests/package/lintian.sh ${CMAKE_CPACK_COMMAND}
  ${CMAKE_BINARY_DIR}/CPackConfig.cmake)
# cpack brings the build tree up to date first: no other test may run from it meanwhile.
set_tests_properties(PackageLintsClean PROPERTIES RUN_SERIAL TRUE)
