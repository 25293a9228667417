# The hardening flags that a configuration gives the project's own objects
# and links, with and without the caller's flags deciding them:
#   cmake -DSOURCE=<source tree> -DWORK=<scratch dir> -P tests/hardening_test.cmake
set(ours -fstack-protector-strong -fstack-clash-protection -D_FORTIFY_SOURCE=2 "-fcf-protection "
  -z,relro -z,now)

# configure(NAME ARGS...): the compile and link commands of a Release
# configuration of the library and program, no tests, with ARGS.
function(configure name)
  set(dir ${WORK}/${name})
  file(REMOVE_RECURSE ${dir})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${dir} -G Ninja
      -DCMAKE_BUILD_TYPE=Release -DRUNNER_UP_TESTS=OFF -DRUNNER_UP_INSTALL=OFF ${ARGN}
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${name}: configuring failed: ${error}")
  endif()
  file(READ ${dir}/build.ninja commands)
  set(commands "${commands}" PARENT_SCOPE)
endfunction()

# expect(NAME PRESENT ABSENT): each flag of PRESENT is in the commands, none
# of ABSENT.
function(expect name present absent)
  foreach(flag IN LISTS present)
    string(FIND "${commands}" "${flag}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${name}: no ${flag}")
    endif()
  endforeach()
  foreach(flag IN LISTS absent)
    string(FIND "${commands}" "${flag}" at)
    if(NOT at EQUAL -1)
      message(SEND_ERROR "${name}: ${flag}, which it should not have")
    endif()
  endforeach()
endfunction()

configure(default)
expect(default "${ours};-pie;-ffile-prefix-map=${SOURCE}=." "")
# Each flag that the caller's flags decide, either way, is theirs alone.
configure(caller_decides
  "-DCMAKE_CXX_FLAGS=-fno-stack-protector -fno-stack-clash-protection -U_FORTIFY_SOURCE -fcf-protection=none"
  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,norelro -Wl,-z,lazy")
expect(caller_decides "-fno-stack-protector;-fcf-protection=none" "${ours}")
# And so do the flags of the build type, and those of shared libraries.
configure(caller_decides_by_type -DRUNNER_UP_SHARED=ON
  "-DCMAKE_CXX_FLAGS_RELEASE=-O3 -DNDEBUG -fno-stack-protector -fno-stack-clash-protection -U_FORTIFY_SOURCE -fcf-protection=none"
  "-DCMAKE_SHARED_LINKER_FLAGS=-Wl,-z,norelro -Wl,-z,lazy")
expect(caller_decides_by_type "-fno-stack-protector;-fcf-protection=none;-z,norelro" "${ours}")
# glibc's checks need the optimiser and would hide what the sanitizers see.
configure(debug -DCMAKE_BUILD_TYPE=Debug)
expect(debug "-fstack-protector-strong" "-D_FORTIFY_SOURCE")
configure(sanitized -DRUNNER_UP_SANITIZE=ON)
expect(sanitized "-fstack-protector-strong" "-D_FORTIFY_SOURCE")
configure(harden_off -DRUNNER_UP_HARDEN=OFF)
expect(harden_off "-ffile-prefix-map=${SOURCE}=." "${ours}")
