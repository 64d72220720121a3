# Install rules and the Debian package. An installed game finds its data next to its executable,
# in <prefix>/bin/../share/hoplark, so the two destinations below must stay side by side.
include(GNUInstallDirs)
# Debian puts games in /usr/games (the `package` preset); a plain install uses bin.
set(HOPLARK_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "Where the executable is installed, below the prefix")

set(HOPLARK_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/hoplark)
set(HOPLARK_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(HOPLARK_ICON_SIZES 16 24 32 48 64 128 256 512)  # what the asset generator draws

# The version goes into the metainfo, the manual and the changelog from the project's one version.
configure_file(${CMAKE_SOURCE_DIR}/packaging/com.hoplark.hoplark.metainfo.xml.in
               ${HOPLARK_PACKAGING_OUT}/com.hoplark.hoplark.metainfo.xml @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/hoplark.6.in ${HOPLARK_PACKAGING_OUT}/hoplark.6 @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/changelog.in ${HOPLARK_PACKAGING_OUT}/changelog @ONLY)

# Manual and changelog go in compressed, without a time stamp, so packages build reproducibly.
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(
  OUTPUT ${HOPLARK_PACKAGING_OUT}/hoplark.6.gz ${HOPLARK_PACKAGING_OUT}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9nfk ${HOPLARK_PACKAGING_OUT}/hoplark.6
  COMMAND ${GZIP_PROGRAM} -9nfk ${HOPLARK_PACKAGING_OUT}/changelog
  DEPENDS ${HOPLARK_PACKAGING_OUT}/hoplark.6 ${HOPLARK_PACKAGING_OUT}/changelog
  COMMENT "Compressing the manual and the changelog")
add_custom_target(hoplark_docs ALL DEPENDS ${HOPLARK_PACKAGING_OUT}/hoplark.6.gz ${HOPLARK_PACKAGING_OUT}/changelog.gz)

install(TARGETS hoplark RUNTIME DESTINATION ${HOPLARK_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/content/data/ DESTINATION ${HOPLARK_SHARE_DIR}/data)
# Generated textures, sounds and icons (the window's icon is one), their manifest and the font.
install(DIRECTORY ${ASSET_DIR}/ DESTINATION ${HOPLARK_SHARE_DIR}/assets PATTERN ".stamp" EXCLUDE)
foreach(size IN LISTS HOPLARK_ICON_SIZES)
  install(FILES ${ASSET_DIR}/app_icon_${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME hoplark.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/com.hoplark.hoplark.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${HOPLARK_PACKAGING_OUT}/com.hoplark.hoplark.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${HOPLARK_PACKAGING_OUT}/hoplark.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright ${HOPLARK_PACKAGING_OUT}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/hoplark)

# cpack -G DEB: hoplark_<version>_amd64.deb, its library dependencies read from the binary.
set(CPACK_PACKAGE_NAME hoplark)
set(CPACK_PACKAGE_VENDOR "The Hoplark developers")
set(CPACK_PACKAGE_CONTACT "The Hoplark developers <hoplark@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-touch arcade game of hopping onto a growing stack")
set(CPACK_PACKAGE_DESCRIPTION [=[A block stands on a growing stack. Each new platform slides across the
view, and a tap, Space or a controller button makes the block hop onto it.
A near-centre landing is perfect, an overlapping one cuts off the overhang,
anything else ends the round. Points buy ten visual themes, and progress is
saved between launches.]=])
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The games section is for packages with their executable in /usr/games.
if(HOPLARK_INSTALL_BINDIR STREQUAL "games")
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
else()
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
endif()
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_GENERATOR DEB)
include(CPack)
