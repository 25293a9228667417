// Runs a program as a child process with chosen standard streams.
#pragma once

#include <string>
#include <vector>

namespace runner_up::testing {

enum class stream { capture, closed, dev_full, directory };

struct child_options {
  std::string input;                // fed on stdin when in == capture
  stream in = stream::capture;      // capture: a file holding `input`
  stream out = stream::capture;     // capture: read back into out
  unsigned long address_space = 0;  // RLIMIT_AS in bytes, 0 for none
};

struct child_result {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, or 128 + the signal that ended it
};

child_result run_child(const std::string& program, const std::vector<std::string>& args,
                       const child_options& options);

}  // namespace runner_up::testing
