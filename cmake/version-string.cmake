# runner_up_version_string(CHANGELOG_TEXT VERSION OUT): the version a build
# says it is. VERSION (major.minor.patch) where CHANGELOG.md's "Unreleased"
# section is empty or missing; the next patch version and "-dev" where it
# holds anything, so that a build with unreleased changes tells itself apart.
function(runner_up_version_string changelog version out)
  string(REGEX MATCH "## \\[Unreleased\\][^\n]*\n([^#]|#[^#]|##[^ ])*" unreleased "${changelog}")
  string(REGEX REPLACE "^## \\[Unreleased\\][^\n]*\n" "" unreleased "${unreleased}")
  string(STRIP "${unreleased}" unreleased)
  if(unreleased STREQUAL "")
    set(${out} ${version} PARENT_SCOPE)
    return()
  endif()
  string(REGEX MATCH "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$" parts "${version}")
  if(NOT parts)
    message(FATAL_ERROR "runner_up_version_string: \"${version}\" is not major.minor.patch")
  endif()
  math(EXPR next_patch "${CMAKE_MATCH_3} + 1")
  set(${out} ${CMAKE_MATCH_1}.${CMAKE_MATCH_2}.${next_patch}-dev PARENT_SCOPE)
endfunction()
