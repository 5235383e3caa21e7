# What `cmake --install` puts where, and the Debian package CPack makes of
# it (debian/ makes the same package with debhelper). Included from the top
# CMakeLists.txt, last: after the tsuzuri target, TSUZURI_INSTALL_BINDIR,
# TSUZURI_INSTALL_DATADIR and the test binary.

# The desktop entry's and the AppStream metainfo's id.
set(TSUZURI_APP_ID org.tsuzuri.Tsuzuri)

# A Debian package carries debian/copyright instead of LICENSE.
option(TSUZURI_INSTALL_LICENSE "Install LICENSE into the documentation folder" ON)

install(TARGETS tsuzuri RUNTIME DESTINATION ${TSUZURI_INSTALL_BINDIR})
# The demo game, played when no folder is named; autoplay.txt plays it headless.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/game/ DESTINATION ${TSUZURI_INSTALL_DATADIR}/game)
install(FILES ${CMAKE_SOURCE_DIR}/dist/tsuzuri.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${TSUZURI_APP_ID}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${TSUZURI_APP_ID}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_SOURCE_DIR}/dist/icons/tsuzuri.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
    install(FILES ${CMAKE_SOURCE_DIR}/dist/icons/tsuzuri-${size}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
        RENAME tsuzuri.png)
endforeach()
if(TSUZURI_INSTALL_LICENSE)
    install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# `cpack -G DEB`. SDL2, SDL2_image, SDL2_mixer, fontconfig, libvorbisfile,
# libsndfile and SQLite are opened at run time, so the automatic
# dependencies miss them, and the font fallback needs a
# Japanese font: they are declared here, as in debian/control.
set(CPACK_PACKAGE_NAME tsuzuri)
set(CPACK_PACKAGE_VENDOR "The Tsuzuri developers")
set(CPACK_PACKAGE_CONTACT "The Tsuzuri developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for visual novels told on two stacked screens")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libsdl2-image-2.0-0, libsdl2-mixer-2.0-0, \
libfontconfig1, libvorbisfile3, libsndfile1, libsqlite3-0, \
fonts-ipaexfont-gothic | fonts-ipafont-gothic | fonts-noto-cjk | fonts-vlgothic | fonts-takao-gothic")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS graphviz)
include(CPack)

# The staging test (tests/tools/InstallTest.cpp) installs this build with DESTDIR.
if(TARGET tsuzuri_tests)
    target_compile_definitions(tsuzuri_tests PRIVATE
        TSUZURI_CMAKE_COMMAND="${CMAKE_COMMAND}"
        TSUZURI_BUILD_DIR="${CMAKE_BINARY_DIR}"
        TSUZURI_INSTALL_BINDIR="${TSUZURI_INSTALL_BINDIR}"
        TSUZURI_INSTALL_DATADIR="${TSUZURI_INSTALL_DATADIR}")
endif()
