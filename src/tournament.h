// The whole question: a tournament read from a byte source, and its runner-up.
#pragma once

#include <cstdint>
#include <string>

#include "kernels/registry.h"
#include "reader.h"

namespace runner_up {

// Bounded so that every participant's number fits a signed 32-bit integer.
inline constexpr std::int32_t max_rounds = 30;

struct verdict {
  // The runner-up's number; meaningful only when error is empty.
  std::int32_t runner_up = 0;
  // Why there is no answer, as one line without the program's name.
  std::string error;
  // The kernel that read the ratings.
  kernel used = kernel::scalar;
};

// Reads the number of rounds n and 2^n ratings from `input` and names the
// participant who loses the final. Gives back to the source what it read
// after the last rating (byte_source::unread). Bad input, a failing source
// and exhausted memory come back as an error, the lists released first.
// A small buffer capacity exercises the refills; it changes nothing else.
// A kernel this processor lacks falls back to the portable one.
[[nodiscard]] verdict find_runner_up(byte_source& input,
                                     std::size_t buffer_capacity = reader::default_capacity,
                                     kernel choice = best_kernel());

}  // namespace runner_up
