# The hardening that Debian's dpkg-buildflags gives its packages, on by
# default for every target of this project (never exported to users): stack
# protector and stack-clash probes, fortified libc calls in optimised
# builds, control-flow protection on x86-64, read-only relocations bound at
# start-up, and PIE.
# A flag that the caller's CXXFLAGS or LDFLAGS (CMAKE_CXX_FLAGS,
# CMAKE_*_LINKER_FLAGS) already decide, on or off, is left to them.
option(RUNNER_UP_HARDEN "Build with the hardening flags of a Debian package" ON)

# The source and build directories are mapped out of every object (debug
# information, assertion texts), so that a build does not depend on where
# it was made. Of two maps that match, the compiler takes the last: a build
# directory inside the sources becomes ./build/<name>.
add_compile_options("-ffile-prefix-map=${PROJECT_BINARY_DIR}=build"
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")

if(NOT RUNNER_UP_HARDEN)
  return()
endif()

set(runner_up_caller_cxx "${CMAKE_CXX_FLAGS}")
foreach(config IN ITEMS DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  string(APPEND runner_up_caller_cxx " ${CMAKE_CXX_FLAGS_${config}}")
endforeach()
set(runner_up_caller_ld "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS}")

if(NOT runner_up_caller_cxx MATCHES "-f(no-)?stack-protector")
  add_compile_options(-fstack-protector-strong)
endif()
# glibc's checks need the optimiser, and they would hide what the sanitizers
# report.
if(NOT runner_up_caller_cxx MATCHES "_FORTIFY_SOURCE" AND NOT RUNNER_UP_SANITIZE)
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=2>")
endif()
if(NOT runner_up_caller_cxx MATCHES "-f(no-)?stack-clash-protection")
  add_compile_options(-fstack-clash-protection)
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$"
   AND NOT runner_up_caller_cxx MATCHES "-f(no-)?cf-protection")
  add_compile_options(-fcf-protection)
endif()
if(NOT runner_up_caller_ld MATCHES "relro")
  add_link_options(LINKER:-z,relro)
endif()
if(NOT runner_up_caller_ld MATCHES "-z,(now|lazy)|-z (now|lazy)")
  add_link_options(LINKER:-z,now)
endif()
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
