# The Debian package, built by CPack from the same install rules that
# `cmake --install` follows (scripts/package drives it). CPack rather than a
# debian/ folder: the version, the file list and the build flags have one
# home in this project, and the package is cut from an out-of-tree build.
set(LUMORA_MAINTAINER "Corvane Software <lumora@corvane.org>")

# Debian wants its copyright file and a changelog, compressed without a
# timestamp, in the package's documentation folder.
find_program(LUMORA_GZIP gzip REQUIRED)
set(debian_doc ${PROJECT_BINARY_DIR}/debian-doc)
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/changelog.in ${debian_doc}/changelog @ONLY)
add_custom_command(OUTPUT ${debian_doc}/changelog.gz
  COMMAND ${LUMORA_GZIP} -9nkf ${debian_doc}/changelog
  DEPENDS ${debian_doc}/changelog
  VERBATIM)
add_custom_target(lumora_debian_doc ALL DEPENDS ${debian_doc}/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/resources/debian/copyright ${debian_doc}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/lumora)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lumora)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Corvane Software")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "picture viewer that steps through the pictures of a folder")
set(CPACK_PACKAGE_DESCRIPTION
  "Lumora shows one picture at a time in a single window. Open a picture,
zoom it from 10% to 1000% or fit it to the window, scroll around it with
the keys or the mouse wheel, and step to the next or previous picture of
the same folder.

It opens BMP, GIF, JPEG, JPEG 2000, PCX, PGX, PNG, PNM, Sun raster, Targa
and TIFF pictures, recognised by their content, and never changes a file.")
set(CPACK_PACKAGE_CONTACT "${LUMORA_MAINTAINER}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://www.corvane.org/lumora/")
# Libraries come from the program's own links (dpkg-shlibdeps). Qt's window
# plugins are loaded at run time, so no link shows them: the X11 one comes
# with Qt's GUI library, which the program links; the Wayland one is a
# package of its own. It is recommended, not required: without it the
# program still runs on every X server, XWayland included, and apt installs
# recommended packages unless told otherwise.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Online Help and the web pages open through xdg-open.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, xdg-utils")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# The package is cut from the tree the tests run from: installing builds
# nothing beyond what scripts/package asks for.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
include(CPack)
