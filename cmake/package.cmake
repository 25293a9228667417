# The Debian package: `cpack -G DEB` in a release build directory makes
# runner-up_<version>_<arch>.deb of what the install rules install.
set(CPACK_PACKAGE_CONTACT "Seed a3544609 maintainers <maintainers@users.noreply.c-seed-a3544609.example>")
set(CPACK_PACKAGE_DESCRIPTION
  "runner-up reads a single-elimination tournament on standard input, the number
of rounds and the ratings of the participants in bracket order, and prints the
number of the participant who finishes second: the one who loses the final.
The higher rating wins every match; equal ratings go to the participant from
the later part of the bracket. Bad input is refused with a message that says
what is wrong and where.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Debian ships binaries stripped and manual pages compressed.
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress-man-pages.cmake)
set(CPACK_GENERATOR DEB)
include(CPack)
