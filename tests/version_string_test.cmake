# The version a build says it is, from changelogs of every kind:
#   cmake -DSOURCE=<source tree> -P tests/version_string_test.cmake
include(${SOURCE}/cmake/version-string.cmake)

function(expect_of version name changelog want)
  runner_up_version_string("${changelog}" ${version} got)
  if(NOT got STREQUAL want)
    message(SEND_ERROR "${name} at ${version}: \"${got}\", not \"${want}\"")
  endif()
endfunction()

function(expect name changelog want)
  expect_of(2.0.0 ${name} "${changelog}" ${want})
endfunction()

set(released "## [2.0.0] - 2026-12-21\n\n### Added\n\n- a thing\n")
expect(no_unreleased_section "# Changelog\n\n${released}" 2.0.0)
expect(empty_unreleased "# Changelog\n\n## [Unreleased]\n\n${released}" 2.0.0)
expect(blank_lines_only "## [Unreleased]\n  \n\t\n\n${released}" 2.0.0)
expect(an_entry "## [Unreleased]\n\n### Fixed\n\n- a fix\n\n${released}" 2.0.1-dev)
expect(a_heading_alone "## [Unreleased]\n\n### Fixed\n\n${released}" 2.0.1-dev)
expect(an_entry_naming_a_hash "## [Unreleased]\n\n- `#include` and C# and ##x\n\n${released}"
  2.0.1-dev)
expect(unreleased_last "${released}\n## [Unreleased]\n\n- late\n" 2.0.1-dev)
expect(entries_of_releases_only "## [Unreleased]\n## [2.0.0]\n\n- old\n" 2.0.0)
# New features make the next minor version; anything else the next patch.
expect(an_addition "## [Unreleased]\n\n### Added\n\n- a thing\n\n${released}" 2.1.0-dev)
expect(an_addition_among_fixes
  "## [Unreleased]\n\n### Fixed\n\n- a fix\n\n### Added\n\n- a thing\n\n${released}" 2.1.0-dev)
expect(added_in_a_sentence_only
  "## [Unreleased]\n\n### Fixed\n\n- once filed under ### Added\n- Added to X\n\n${released}" 2.0.1-dev)


# Each part in its own place: at 2.0.0 the minor and patch numbers agree.
expect_of(2.3.7 patch_after_minor_and_patch "## [Unreleased]\n\n- a fix\n\n${released}" 2.3.8-dev)
expect_of(2.3.7 released_as_it_is "# Changelog\n\n${released}" 2.3.7)
expect_of(4.19.9 numbers_of_two_digits "## [Unreleased]\n\n- a fix\n" 4.19.10-dev)
