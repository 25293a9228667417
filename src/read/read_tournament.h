// The whole question read from a byte source, with the kernel that read it:
// what the library's entry points, the program, the tests and the benchmarks
// call.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string_view>

#include "input/reader.h"
#include "kernels/registry.h"
#include "runner_up/verdict.h"

namespace runner_up {

// A failure of a byte source that says itself what went wrong: the message
// is its what(), where a std::system_error from a descriptor gives the
// system's text for its code.
class source_failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct kernel_verdict : verdict {
  // The kernel that read the ratings.
  kernel used = kernel::scalar;
};

// Reads the number of rounds n and 2^n ratings from `input` and names the
// participant who loses the final. Gives back to the source what it read
// after the last rating (byte_source::unread). Bad input, a failing source
// and exhausted memory come back as an error, the lists released first; a
// read error names the input as `input_name` ("error reading <name>: ..."),
// with a std::system_error's code's message or a source_failure's what().
// A small buffer capacity exercises the refills; it changes nothing else.
// A kernel this processor lacks falls back to the portable one.
[[nodiscard]] kernel_verdict read_tournament(byte_source& input,
                                             std::size_t buffer_capacity = reader::default_capacity,
                                             kernel choice = best_kernel(),
                                             std::string_view input_name = "input") noexcept;

}  // namespace runner_up
