# runner_up_version_string(CHANGELOG_TEXT VERSION OUT): the version a build
# says it is. VERSION (major.minor.patch) where CHANGELOG.md's "Unreleased"
# section is empty or missing; where it holds anything, the version that its
# release will have, and "-dev", so that a build with unreleased changes tells
# itself apart: the next minor version where it has an "### Added" heading
# (new features, as semantic versioning counts them), else the next patch
# version. A release that breaks callers raises VERSION's major number itself.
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
  set(major ${CMAKE_MATCH_1})
  set(minor ${CMAKE_MATCH_2})
  set(patch ${CMAKE_MATCH_3})
  if("\n${unreleased}" MATCHES "\n### Added[ \t]*(\n|$)")
    math(EXPR minor "${minor} + 1")
    set(patch 0)
  else()
    math(EXPR patch "${patch} + 1")
  endif()
  set(${out} ${major}.${minor}.${patch}-dev PARENT_SCOPE)
endfunction()
