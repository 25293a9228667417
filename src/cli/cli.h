// The command line: options, messages, exit statuses.
#pragma once

#include "kernels/kernel.h"

namespace runner_up {

inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

// Runs the program on the given descriptors and returns its exit status.
// Options are read with getopt_long, which may reorder argv's pointers.
int run(int argc, char* const* argv, int in_fd, int out_fd, int err_fd);

// What run() does once the options are read, with a kernel of the caller's
// choice (one this processor lacks gives the portable one): the answer or one
// line of error, and the same ending when memory runs out. For the
// benchmark's copy of the program.
int run_with_kernel(kernel choice, int in_fd, int out_fd, int err_fd);

}  // namespace runner_up
