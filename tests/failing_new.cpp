// Apart from the tests that use it, so that no call of the replaced
// functions is inlined where the compiler would see new paired with free.
#include "failing_new.h"

#include <cstdlib>
#include <new>

namespace runner_up::testing {

allocation_fault fault;
int reads = 0;
std::size_t bytes_asked = 0;

}  // namespace runner_up::testing

void* operator new(std::size_t size) {
  using runner_up::testing::fault;
  using runner_up::testing::reads;
  if (fault.countdown >= 0 && reads >= fault.after_reads &&
      (fault.countdown-- == 0 || (fault.all && fault.failed))) {
    if (!fault.failed) fault.reads_at_failure = reads;
    fault.failed = true;
    fault.countdown = fault.all ? 0 : -1;
    throw std::bad_alloc();
  }
  if (void* memory = std::malloc(size == 0 ? 1 : size)) {
    runner_up::testing::bytes_asked += size;
    return memory;
  }
  throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
  std::free(memory);
}

void operator delete(void* memory, std::size_t /*size*/) noexcept {
  std::free(memory);
}

// Through the same hook: a sanitizer's runtime would take these over otherwise.
void* operator new[](std::size_t size) {
  return ::operator new(size);
}

void operator delete[](void* memory) noexcept {
  std::free(memory);
}

void operator delete[](void* memory, std::size_t /*size*/) noexcept {
  std::free(memory);
}
