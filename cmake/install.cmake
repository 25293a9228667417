# What `cmake --install` installs, in three components that CPack packages
# apart: `tool` (the program, its man page and README), `lib` (the shared
# library, where it is built) and `dev` (the library's headers, static
# archive, the shared library's link, CMake package and pkg-config file). The Debian
# copyright and changelog files of each are installed only with their own
# component, as CPack installs it; a plain install has LICENSE and
# CHANGELOG.md instead, which Debian wants in the copyright file and in
# Debian's changelog format.
include(CMakePackageConfigHelpers)

set(runner_up_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/runner_up)
set(runner_up_pkgconfig_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
foreach(dir IN ITEMS CMAKE_INSTALL_LIBDIR CMAKE_INSTALL_INCLUDEDIR)
  if(IS_ABSOLUTE "${${dir}}")
    message(FATAL_ERROR "${dir} must be relative to the prefix for the installed package to move "
      "with it; it is ${${dir}}")
  endif()
endforeach()

if(RUNNER_UP_PROGRAM)
  install(TARGETS runner-up COMPONENT tool)
  install(FILES doc/runner-up.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tool)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT tool)
endif()
install(FILES LICENSE CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT notices)

install(DIRECTORY include/runner_up DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(FILES ${PROJECT_BINARY_DIR}/include/runner_up/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/runner_up COMPONENT dev)
# Each library in an export file of its own, so that an install may hold
# either or both; runner_upConfig.cmake picks one. Paths in the exported
# targets are relative to the installed file, so the prefix can move.
install(TARGETS runner_up_static EXPORT runner_up_static_targets ARCHIVE COMPONENT dev)
install(EXPORT runner_up_static_targets NAMESPACE runner_up:: FILE runner_upStaticTargets.cmake
  DESTINATION ${runner_up_cmake_dir} COMPONENT dev)
if(TARGET runner_up_shared)
  install(TARGETS runner_up_shared EXPORT runner_up_shared_targets
    LIBRARY COMPONENT lib NAMELINK_COMPONENT dev)
  install(EXPORT runner_up_shared_targets NAMESPACE runner_up:: FILE runner_upSharedTargets.cmake
    DESTINATION ${runner_up_cmake_dir} COMPONENT dev)
endif()
configure_package_config_file(cmake/runner_upConfig.cmake.in
  ${PROJECT_BINARY_DIR}/runner_upConfig.cmake INSTALL_DESTINATION ${runner_up_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/runner_upConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/runner_upConfig.cmake
  ${PROJECT_BINARY_DIR}/runner_upConfigVersion.cmake
  DESTINATION ${runner_up_cmake_dir} COMPONENT dev)

# pkg-config finds the prefix from where the file lies (${pcfiledir}).
file(RELATIVE_PATH runner_up_pc_to_prefix /prefix/${runner_up_pkgconfig_dir} /prefix)
string(REGEX REPLACE "/$" "" runner_up_pc_to_prefix "${runner_up_pc_to_prefix}")
configure_file(cmake/runner_up.pc.in ${PROJECT_BINARY_DIR}/runner_up.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/runner_up.pc DESTINATION ${runner_up_pkgconfig_dir}
  COMPONENT dev)

# The Debian files, for each package: the copyright file and the changelog,
# made from CHANGELOG.md at build time.
set(runner_up_contact "runner-up maintainers <maintainers@runner-up.invalid>")
set(runner_up_deb_changelog ${PROJECT_BINARY_DIR}/debian/changelog.gz)
# The packages carry the version the program says it is; a build with
# unreleased changes (2.1.0-dev) becomes 2.1.0~dev, which dpkg and rpm both
# order before the release 2.1.0, and its changelog logs them under it.
string(REPLACE "-" "~" runner_up_package_version "${RUNNER_UP_VERSION_STRING}")
set(runner_up_unreleased "")
if(NOT runner_up_package_version STREQUAL PROJECT_VERSION)
  set(runner_up_unreleased "-DUNRELEASED=${runner_up_package_version}")
endif()
add_custom_command(OUTPUT ${runner_up_deb_changelog}
  COMMAND ${CMAKE_COMMAND} -DIN=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUT=${runner_up_deb_changelog}
    -DPACKAGE=runner-up "-DMAINTAINER=${runner_up_contact}" ${runner_up_unreleased}
    -P ${PROJECT_SOURCE_DIR}/cmake/debian/changelog.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debian/changelog.cmake
  COMMENT "Debian changelog from CHANGELOG.md" VERBATIM)
add_custom_target(runner_up_debian_changelog ALL DEPENDS ${runner_up_deb_changelog})
set(runner_up_components tool lib dev)
set(runner_up_packages runner-up librunner-up${PROJECT_VERSION_MAJOR} librunner-up-dev)
foreach(component package IN ZIP_LISTS runner_up_components runner_up_packages)
  install(FILES cmake/debian/copyright ${runner_up_deb_changelog}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()
