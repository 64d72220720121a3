# Install rules and the Debian package. An installed game finds its data next to its executable,
# in <prefix>/bin/../share/hoplark, so the two destinations below must stay side by side.
include(GNUInstallDirs)
# Debian puts games in /usr/games (the `package` preset); a plain install uses bin.
set(HOPLARK_INSTALL_BINDIR ${CMAKE_INSTALL_BINDIR} CACHE STRING "Where the executable is installed, below the prefix")

set(HOPLARK_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/hoplark)
set(HOPLARK_PACKAGING_OUT ${CMAKE_BINARY_DIR}/packaging)
set(HOPLARK_ICON_SIZES 16 24 32 48 64 128 256 512)  # what the asset generator draws

# The release date, the time of the latest changelog entry (2026-12-24 12:00 UTC), has its one home
# here: the changelog, the manual and the metainfo print it, and the package's files carry it as
# their time (as SOURCE_DATE_EPOCH, the way dpkg-buildpackage takes it from debian/changelog), so a
# package built twice, in any folder, comes out the same.
set(HOPLARK_RELEASE_EPOCH 1798113600)
set(_hoplark_outer_epoch "$ENV{SOURCE_DATE_EPOCH}")
set(ENV{SOURCE_DATE_EPOCH} ${HOPLARK_RELEASE_EPOCH})  # string(TIMESTAMP) prints this time
string(TIMESTAMP HOPLARK_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP HOPLARK_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(ENV{SOURCE_DATE_EPOCH} "${_hoplark_outer_epoch}")
# Directories made by the install get the same mode whatever the umask of the one who builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)

# Where the game lives on the web, for the metainfo and the manual; the screenshots that the build
# draws (build/packaging/screenshots/) are to be published at HOPLARK_SCREENSHOT_URL.
set(HOPLARK_HOMEPAGE_URL "https://hoplark.example.org" CACHE STRING "The game's home page")
set(HOPLARK_SCREENSHOT_URL "${HOPLARK_HOMEPAGE_URL}/screenshots" CACHE STRING
    "The address of the published build/packaging/screenshots/ folder, named in the AppStream metainfo")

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

# The metainfo's screenshots, drawn by the game itself, headless, on a store of its own: a fresh
# player's menu, a round in play and the theme shop. HOPLARK_SCREENSHOTS=OFF skips them (a build
# machine that cannot draw offscreen).
option(HOPLARK_SCREENSHOTS "Draw the metainfo's screenshots with the game at build time" ON)
if(HOPLARK_SCREENSHOTS AND TARGET hoplark_assets AND NOT CMAKE_CROSSCOMPILING)
  set(_shots ${HOPLARK_PACKAGING_OUT}/screenshots)
  set(_shot_home ${HOPLARK_PACKAGING_OUT}/screenshot-home)
  set(_shot_game ${CMAKE_COMMAND} -E env HOME=${_shot_home} XDG_DATA_HOME=${_shot_home}
      HOPLARK_DATA_DIR=${CMAKE_SOURCE_DIR}/content/data HOPLARK_ASSET_DIR=${ASSET_DIR}
      SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null ASAN_OPTIONS=detect_leaks=0  # GL drivers' exit, as in the asan tests
      $<TARGET_FILE:hoplark> --headless --quiet --lang en --size 540x960 --seed 4 --prefs ${_shot_home}/prefs.sqlite)
  set(_shot_fresh ${CMAKE_COMMAND} -E rm -rf ${_shot_home} COMMAND ${CMAKE_COMMAND} -E make_directory ${_shot_home})
  add_custom_command(
    OUTPUT ${_shots}/menu.png ${_shots}/play.png ${_shots}/themes.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_shots}
    COMMAND ${_shot_fresh}
    COMMAND ${_shot_game} --frames 60 --screenshot ${_shots}/menu.png
    COMMAND ${_shot_fresh}
    COMMAND ${_shot_game} --autoplay perfect --round-length 40 --frames 540 --screenshot ${_shots}/play.png
    COMMAND ${_shot_fresh}
    COMMAND ${_shot_game} --script ${CMAKE_SOURCE_DIR}/packaging/screenshot-themes.txt --frames 40
            --screenshot ${_shots}/themes.png
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_shot_home}
    DEPENDS hoplark hoplark_assets ${CMAKE_SOURCE_DIR}/packaging/screenshot-themes.txt
    COMMENT "Drawing the metainfo's screenshots")
  add_custom_target(hoplark_screenshots ALL DEPENDS ${_shots}/menu.png ${_shots}/play.png ${_shots}/themes.png)
endif()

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
# SDL opens the GL libraries itself at run time, so dpkg-shlibdeps cannot see them: EGL for
# Wayland, KMS and the offscreen driver of --headless --screenshot, GLX's libGL for X11 (whose
# Mesa driver brings the software renderer). The game opens libcurl itself too, on its first request
# to a score service. cpack adds what dpkg-shlibdeps finds after these.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libegl1, libgl1, libcurl4")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_GENERATOR DEB)
# Read by cpack when it runs: the files' time in the package, unless the caller sets another.
configure_file(${CMAKE_SOURCE_DIR}/packaging/CPackOptions.cmake.in ${HOPLARK_PACKAGING_OUT}/CPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${HOPLARK_PACKAGING_OUT}/CPackOptions.cmake)
include(CPack)
