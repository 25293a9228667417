# The packages: `cpack -G DEB` in a release build directory makes one Debian
# package of each install component, runner-up_<version>_<arch>.deb (the
# program), librunner-up<major>_<version>_<arch>.deb (the shared library)
# and librunner-up-dev_<version>_<arch>.deb (headers, static archive and the
# files that build against either); `cpack -G RPM` makes the same three as
# RPMs. The release build makes both libraries (RUNNER_UP_SHARED). LICENSE and CHANGELOG.md (the
# `notices` component) stay out: each package has them as its copyright file
# and changelog.gz.
set(CPACK_PACKAGE_CONTACT "${runner_up_contact}")
set(CPACK_PACKAGE_VERSION "${runner_up_package_version}")  # see install.cmake
set(CPACK_PACKAGE_VENDOR "runner-up maintainers")
set(CPACK_COMPONENTS_ALL tool dev)
if(TARGET runner_up_shared)
  list(APPEND CPACK_COMPONENTS_ALL lib)
endif()
# Each package's synopsis is the first line of its component's description.
# CPack's DEB generator puts the package-wide summary before that unless the
# summary is CPack's default, which it is then left as.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")

set(runner_up_about
  "runner-up reads a single-elimination tournament, the number of rounds and
the ratings of the participants in bracket order, and names the participant
who finishes second: the one who loses the final. The higher rating wins
every match; equal ratings go to the participant from the later part of the
bracket.")
set(CPACK_COMPONENT_TOOL_DISPLAY_NAME "runner-up")
set(CPACK_COMPONENT_TOOL_DESCRIPTION
  "print the runner-up of a single-elimination tournament
${runner_up_about}
.
This package holds the program, a filter that reads the tournament on
standard input. Bad input is refused with a message that says what is wrong
and where.")
set(runner_up_library_about
  "The library gives other programs a bracket built from (number, rating) pairs
and its champion, and the whole question answered from text, a file
descriptor or any source of bytes, with error codes.")
set(CPACK_COMPONENT_LIB_DISPLAY_NAME "runner-up shared library")
set(CPACK_COMPONENT_LIB_DESCRIPTION
  "runner-up of a single-elimination tournament - C++20 shared library
${runner_up_about}
.
${runner_up_library_about}
.
This package holds the shared library.")
set(CPACK_COMPONENT_DEV_DISPLAY_NAME "runner-up library, development files")
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "runner-up of a single-elimination tournament - C++20 development files
${runner_up_about}
.
${runner_up_library_about}
.
This package holds the headers, the static library, and the CMake package
(find_package(runner_up)) and pkg-config file (runner_up) that build against
the shared or the static library.")
if(TARGET runner_up_shared)
  set(CPACK_COMPONENT_DEV_DEPENDS lib)
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_TOOL_PACKAGE_NAME runner-up)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_TOOL_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_LIB_PACKAGE_NAME librunner-up${PROJECT_VERSION_MAJOR})
set(CPACK_DEBIAN_LIB_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIB_PACKAGE_SHLIBDEPS ON)
# A shlibs file and a symbols file (the symbols of each release since 2.0.0)
# for dpkg-shlibdeps of the programs that link the library, and the ldconfig
# trigger that a package of shared libraries needs, which also does the work
# of the maintainer scripts that CPack would add (finish-debs.cmake drops
# them).
set(runner_up_deb_control ${PROJECT_BINARY_DIR}/debian/lib)
file(WRITE ${runner_up_deb_control}/shlibs
  "librunner_up ${PROJECT_VERSION_MAJOR} librunner-up${PROJECT_VERSION_MAJOR} (>= ${PROJECT_VERSION})\n")
file(WRITE ${runner_up_deb_control}/triggers "activate-noawait ldconfig\n")
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/librunner-up${PROJECT_VERSION_MAJOR}.symbols
  ${runner_up_deb_control}/symbols COPYONLY)
set(CPACK_DEBIAN_LIB_PACKAGE_CONTROL_EXTRA "${runner_up_deb_control}/shlibs"
  "${runner_up_deb_control}/symbols" "${runner_up_deb_control}/triggers")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME librunner-up-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# librunner-up-dev depends on the shared library of its own version.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_RPM_COMPONENT_INSTALL ON)
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE "${RUNNER_UP_LICENSE}")
set(CPACK_RPM_TOOL_PACKAGE_NAME runner-up)
set(CPACK_RPM_TOOL_PACKAGE_SUMMARY "Print the runner-up of a single-elimination tournament")
set(CPACK_RPM_LIB_PACKAGE_NAME runner-up-libs)
set(CPACK_RPM_LIB_PACKAGE_SUMMARY "C++20 shared library for the runner-up of a tournament")
set(CPACK_RPM_DEV_PACKAGE_NAME runner-up-devel)
set(CPACK_RPM_DEV_PACKAGE_SUMMARY "C++20 development files for the runner-up of a tournament")
# Directories that the system owns, not these packages.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1
  /usr/${CMAKE_INSTALL_LIBDIR} /usr/${CMAKE_INSTALL_LIBDIR}/cmake /usr/${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Debian ships binaries stripped, without the compiler's .comment notes, and
# manual pages compressed. A build with debug information (-g, as the dist
# preset has it) also makes a -dbgsym package of it for each package with a
# binary: CPack then strips the binaries itself, after taking their debug
# sections out.
string(TOUPPER "${CMAKE_BUILD_TYPE}" runner_up_build_type)
if(" ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${runner_up_build_type}} " MATCHES " -g[0-9]? ")
  set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
  set(CPACK_STRIP_FILES OFF)
else()
  set(CPACK_STRIP_FILES ON)
endif()
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/compress-man-pages.cmake
  ${CMAKE_CURRENT_LIST_DIR}/strip-comments.cmake)
# Multi-Arch: the library and its development files may be installed for
# several architectures at once where they lie in the multiarch directory;
# the program may stand in for any architecture's.
set(CPACK_RUNNER_UP_MULTI_ARCH runner-up=foreign)
if(CMAKE_LIBRARY_ARCHITECTURE AND CMAKE_INSTALL_LIBDIR STREQUAL "lib/${CMAKE_LIBRARY_ARCHITECTURE}")
  foreach(package IN ITEMS librunner-up${PROJECT_VERSION_MAJOR} librunner-up-dev
                           librunner-up${PROJECT_VERSION_MAJOR}-dbgsym)
    list(APPEND CPACK_RUNNER_UP_MULTI_ARCH ${package}=same)
  endforeach()
endif()
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/finish-debs.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack-project.cmake.in
  ${PROJECT_BINARY_DIR}/cpack-project.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack-project.cmake)
set(CPACK_GENERATOR DEB)
include(CPack)
