# Installation and the .deb: the program, its desktop entry, icons, metainfo and manual, and the
# copyright and changelog a Debian package carries. Needs DesktopFiles.cmake first.

include(GNUInstallDirs)
set(out ${PROJECT_BINARY_DIR}/generated/data)
set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# Everything the build makes for the install, checked before the first file is copied: a build
# that has not made one of them stops the install (and cpack) with nothing written.
set(built $<TARGET_FILE:pixel-paths> ${out}/${APP_ID}.metainfo.xml ${out}/pixel-paths.1.gz ${out}/changelog.gz)
foreach(size 48 256)
    list(APPEND built ${PROJECT_BINARY_DIR}/resources/pixel-paths-${size}.png)
endforeach()
install(CODE "
    foreach(file IN ITEMS ${built})
        if(NOT EXISTS \${file})
            message(FATAL_ERROR \"\${file} is not built: run cmake --build ${PROJECT_BINARY_DIR} first; nothing was installed\")
        endif()
    endforeach()")

install(TARGETS pixel-paths RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES data/${APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES data/${APP_ID}.svg DESTINATION ${icons}/scalable/apps)
foreach(size 48 256)  # rendered by resources/
    install(FILES ${PROJECT_BINARY_DIR}/resources/pixel-paths-${size}.png
            DESTINATION ${icons}/${size}x${size}/apps RENAME ${APP_ID}.png)
endforeach()
install(FILES ${out}/${APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${out}/pixel-paths.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES data/copyright ${out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pixel-paths)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Canvas pixels and scan lines side by side, with exact palette colours")
# The extended description, after the summary that CPack puts on the first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "pixel-paths opens one window that sets two ways of reaching a bitmap's pixels
side by side, a per-pixel canvas call and raw row pointers (scan lines), and
shows exactly what happens to colours when a picture moves between 24-bit true
colour and an 8-bit halftone palette.
.
Its buttons paint a stored portrait pixel by pixel, read its top-left pixel
through the scan lines at 24 and at 8 bits, and list the 256 colours of the
palette. Colours are matched by the least squared distance, the lowest index
on a tie. The window is in Traditional Chinese.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
# The Qt and C++ libraries come from dpkg-shlibdeps; the glyphs, Qt's Traditional Chinese texts
# and the Wayland platform do not show up as linked libraries, nor Qt's readers of WebP and TIFF,
# which are plugins loaded when a picture needs them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Without dpkg-shlibdeps (or file, which tells CPack what the program is) CPack would build a
# package that depends on none of the libraries; this stops it first.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageTools.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/SignChangelog.cmake)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-image-formats-plugins")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
