# Run by CPack after it has made the Debian packages: gives each its
# Multi-Arch field, which CPack cannot write, and drops the maintainer
# scripts that CPack writes to run ldconfig, which the library's ldconfig
# trigger does (a package with a postrm stays behind after dpkg -r). A
# -dbgsym package gets the md5sums that CPack writes wrong (absolute paths)
# and its documentation from the package it belongs to, as Debian's own
# have them. Each package is rebuilt by dpkg-deb, which clamps its times to
# SOURCE_DATE_EPOCH.
#   CPACK_RUNNER_UP_MULTI_ARCH  PACKAGE=VALUE;... (the fields to add)
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.d?deb$")
    continue()
  endif()
  set(tree "${deb}.tree")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${deb}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)
  file(READ "${tree}/DEBIAN/control" control)
  string(REGEX MATCH "(^|\n)Package: ([^\n]+)" unused "${control}")
  set(package "${CMAKE_MATCH_2}")
  foreach(entry IN LISTS CPACK_RUNNER_UP_MULTI_ARCH)
    if(entry MATCHES "^${package}=(.+)$")
      string(REGEX REPLACE "(^|\n)(Architecture: [^\n]+\n)" "\\1\\2Multi-Arch: ${CMAKE_MATCH_1}\n"
        control "${control}")
    endif()
  endforeach()
  file(WRITE "${tree}/DEBIAN/control" "${control}")
  file(REMOVE "${tree}/DEBIAN/postinst" "${tree}/DEBIAN/postrm")
  if(package MATCHES "^(.+)-dbgsym$")
    file(MAKE_DIRECTORY "${tree}/usr/share/doc")
    file(CREATE_LINK "${CMAKE_MATCH_1}" "${tree}/usr/share/doc/${package}" SYMBOLIC)
    file(GLOB_RECURSE debug_files "${tree}/usr/lib/debug/*.debug")
    file(CHMOD ${debug_files} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/usr/*")
    list(SORT files)
    set(md5sums "")
    foreach(file IN LISTS files)
      if(NOT IS_SYMLINK "${tree}/${file}")
        file(MD5 "${tree}/${file}" sum)
        string(APPEND md5sums "${sum}  ${file}\n")
      endif()
    endforeach()
    file(WRITE "${tree}/DEBIAN/md5sums" "${md5sums}")
  endif()
  execute_process(COMMAND dpkg-deb --root-owner-group --build "${tree}" "${deb}"
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
