# The kernel contract refuses a kernel or sink with a hook misspelt, claimed
# where it does not count, or present but not claimed, and takes the same
# fixture without the fault, so that each refusal is for its fault:
#   cmake -DCXX=<compiler> -DSOURCE=<source tree> -P tests/contract/contract_test.cmake
# FAULT:the concept whose failure names it, - where it must compile
set(cases
  none:-
  misspelt_hook:read_runs_claimed
  unclaimed_hook:read_runs_claimed
  spaced_without_whole_blocks:parse_spaced_block_read
  unclaimed_sink_hook:many_claimed)
foreach(c IN LISTS cases)
  string(REPLACE ":" ";" c "${c}")
  list(GET c 0 fault)
  list(GET c 1 concept)
  execute_process(
    COMMAND ${CXX} -std=c++20 -fsyntax-only -I${SOURCE}/src -I${SOURCE}/include
      -DFAULT=FAULT_${fault} ${SOURCE}/tests/contract/fixture_kernel.cpp
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(concept STREQUAL "-")
    if(NOT status EQUAL 0)
      message(SEND_ERROR "${fault}: the fixture does not compile:\n${err}")
    endif()
  elseif(status EQUAL 0)
    message(SEND_ERROR "${fault}: compiles, and would take the slow way")
  else()
    string(FIND "${err}" "${concept}" at)
    if(at EQUAL -1)
      message(SEND_ERROR "${fault}: fails, but not on ${concept}:\n${err}")
    endif()
  endif()
endforeach()
