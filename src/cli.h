// The command line: options, messages, exit statuses.
#pragma once

namespace runner_up {

inline constexpr int exit_ok = 0;
inline constexpr int exit_failure = 1;
inline constexpr int exit_usage = 2;

// Runs the program on the given descriptors and returns its exit status.
// Options are read with getopt_long, which may reorder argv's pointers.
int run(int argc, char* const* argv, int in_fd, int out_fd, int err_fd);

}  // namespace runner_up
