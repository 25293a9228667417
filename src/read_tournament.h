// The whole question read from a byte source, with the kernel that read it:
// what the program, the tests and the benchmarks call.
#pragma once

#include <cstddef>

#include "kernels/registry.h"
#include "reader.h"
#include "runner_up/tournament.h"

namespace runner_up {

struct kernel_verdict : verdict {
  // The kernel that read the ratings.
  kernel used = kernel::scalar;
};

// Reads the number of rounds n and 2^n ratings from `input` and names the
// participant who loses the final. Gives back to the source what it read
// after the last rating (byte_source::unread). Bad input, a failing source
// and exhausted memory come back as an error, the lists released first.
// A small buffer capacity exercises the refills; it changes nothing else.
// A kernel this processor lacks falls back to the portable one.
[[nodiscard]] kernel_verdict find_runner_up(byte_source& input,
                                            std::size_t buffer_capacity = reader::default_capacity,
                                            kernel choice = best_kernel());

}  // namespace runner_up
