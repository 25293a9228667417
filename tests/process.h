// Runs a program as a child process with chosen standard streams.
#pragma once

#include <string>
#include <vector>

namespace runner_up::testing {

// capture: a file (holding `input` for stdin), read back afterwards for stdout.
// pieces: stdin is a pipe that gets `input` a few bytes at a time, with pauses.
// held_open: stdin is a pipe that gets `input` (at most a pipe's capacity) at
//   once and is closed only after the child has ended.
// shared_file: stdin is the file holding `input`, opened by the parent, so
//   that the offset the child leaves tells what it left unread.
// gone: stdout is a pipe whose reader has already gone away.
// full_pipe: stdout is a pipe that is full when the child starts; the parent
//   reads it only after a pause (pause_us), then to its end.
enum class stream {
  capture,
  closed,
  dev_full,
  directory,
  pieces,
  held_open,
  shared_file,
  gone,
  full_pipe
};

struct child_options {
  std::string input;  // fed on stdin when in is capture or pieces
  stream in = stream::capture;
  stream out = stream::capture;
  unsigned long address_space = 0;  // RLIMIT_AS in bytes, 0 for none
  unsigned long data_limit = 0;     // RLIMIT_DATA in bytes, 0 for none
  bool ignore_sigpipe = false;      // start the child with SIGPIPE ignored
  bool nonblocking = false;         // O_NONBLOCK on the child's ends of the pipes
  std::size_t piece = 7;            // for pieces: bytes per write
  int pause_us = 2000;              // for pieces: microseconds between writes
  int timeout_ms = 30000;           // then the child is killed (status 128 + SIGKILL)
  // Changes to the child's environment, which is otherwise the parent's:
  // "NAME=value" sets NAME, a bare "NAME" removes it.
  std::vector<std::string> environment = {};
};

struct child_result {
  std::string out;
  std::string err;
  std::string unread;  // for shared_file: the input from where the child left it
  int status = -1;     // the exit status, or 128 + the signal that ended it
};

child_result run_child(const std::string& program, const std::vector<std::string>& args,
                       const child_options& options);

}  // namespace runner_up::testing
