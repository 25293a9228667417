# Run by CPack on its staging tree: removes the .comment section (the
# compiler's version string) from the program, the shared library and the
# archive's objects, as Debian's own stripping does; the archive keeps its
# symbols. objcopy leaves the rest alone: the binaries are stripped by the
# install (CPACK_STRIP_FILES) or, with debug information, by CPack after it
# has moved that into the -dbgsym packages.
file(GLOB_RECURSE programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
list(FILTER programs INCLUDE REGEX "/bin/[^/]+$|/lib[^/]*\\.so\\.[0-9.]+$")
file(GLOB_RECURSE archives "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*.a")
foreach(file IN LISTS programs)
  execute_process(COMMAND objcopy --remove-section=.comment "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
foreach(file IN LISTS archives)
  execute_process(COMMAND strip --strip-debug --remove-section=.comment
    --enable-deterministic-archives "${file}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()
