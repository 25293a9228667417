// A replaced operator new that fails the allocations a test picks. Linked
// into a test binary of its own, so that neither the program nor the other
// tests pay for the hook.
#pragma once

#include <cstddef>

namespace runner_up::testing {

// Allocations to let through, once the watched source has been read
// `after_reads` times, before one fails; -1 for none. With `all`, every one
// after it fails too.
struct allocation_fault {
  long countdown = -1;
  int after_reads = 0;
  bool all = false;
  bool failed = false;
  int reads_at_failure = -1;  // the reads done when the first one failed
};

extern allocation_fault fault;
extern int reads;                // counted by the test's source
extern std::size_t bytes_asked;  // by every allocation that succeeded

}  // namespace runner_up::testing
