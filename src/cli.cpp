/*
 * Checks the arguments, then reads a tournament from one descriptor and writes the runner-up's
 * number to another. The first argument other than a leading "--" settles the run with help, the
 * version or a usage error, before any input is read. Output and messages share one write loop,
 * and the chosen exit status travels back as the return value. Running out of memory is caught as
 * an exception or, failing that, in a terminate handler that relies on two globals.
 */
#include "cli.h"

#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <new>
#include <string>
#include <string_view>

#include "tournament.h"

#ifndef RUNNER_UP_VERSION
// Must expand to a string literal: version_text joins it to its neighbours at compile time.
#define RUNNER_UP_VERSION "unknown"
#endif

namespace runner_up {

namespace {

constexpr std::string_view usage_text =
    "Usage: runner-up [OPTION]\n"
    "Read a single-elimination tournament from standard input and print the\n"
    "number of the participant who finishes second.\n"
    "\n"
    "The input is the number of rounds n (1 to 30), then the ratings of the 2^n\n"
    "participants in bracket order, as decimal integers (signed 32-bit) separated\n"
    "by whitespace. Participants are numbered 1 to 2^n in input order; the higher\n"
    "rating wins every match, and on equal ratings the participant from the later\n"
    "part of the bracket wins. Anything after the last rating is ignored.\n"
    "\n"
    "  -h, --help     display this help and exit\n"
    "      --version  output version information and exit\n"
    "\n"
    "Exit status: 0 on success, 1 for bad input or an input/output error,\n"
    "2 for a usage error.\n";

constexpr std::string_view version_text = "runner-up " RUNNER_UP_VERSION "\n";

// Returns 0 or the errno of the failed write. The pieces go out in one
// writev where they can, so that a message stays one line among others.
int write_all(int fd, std::initializer_list<std::string_view> pieces) {
  // Room for four non-empty pieces, as many as complain passes; a caller must not pass more.
  std::array<iovec, 4> parts{};
  std::size_t count = 0;
  for (const std::string_view piece : pieces) {
    // Empty pieces are dropped because the loop below retires an entry only while consuming bytes:
    // a trailing empty one would keep count above zero forever.
    if (!piece.empty()) parts[count++] = {const_cast<char*>(piece.data()), piece.size()};
  }
  iovec* next = parts.data();
  while (count > 0) {
    const ssize_t done = ::writev(fd, next, static_cast<int>(count));
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Steps past what a partial write took. With pieces of 11, 5 and 1 bytes and 13 written, the
    // first is retired, the second advances by 2, and the next writev sends the remaining 3 and 1.
    for (auto left = static_cast<std::size_t>(done); left > 0;) {
      const std::size_t taken = std::min(left, next->iov_len);
      next->iov_base = static_cast<char*>(next->iov_base) + taken;
      next->iov_len -= taken;
      left -= taken;
      if (next->iov_len == 0) {
        ++next;
        --count;
      }
    }
  }
  return 0;
}

int complain(int err_fd, int status, std::string_view message, std::string_view more = {}) {
  (void)write_all(err_fd, {"runner-up: ", message, more, "\n"});  // Nowhere left to report it.
  return status;
}

// Writes what the program was asked for; a write that fails is a failure of the run.
int deliver(int out_fd, int err_fd, std::string_view text) {
  if (const int error = write_all(out_fd, {text})) {
    return complain(err_fd, exit_failure, "write error: ", std::strerror(error));
  }
  return exit_ok;
}

int usage_error(int err_fd, const std::string& what) {
  return complain(err_fd, exit_usage, what, "; try 'runner-up --help' for more information");
}

// True for "--" followed by a non-empty prefix of `name`, as getopt_long accepts.
bool abbreviates(std::string_view arg, std::string_view name) {
  return arg.size() > 2 && arg.substr(0, 2) == "--" && name.starts_with(arg.substr(2));
}

int run_options_and_input(int argc, const char* const* argv, int in_fd, int out_fd, int err_fd) {
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Only the first "--" is skipped; whatever follows it, even "--help", is refused as an
    // operand.
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && (arg.starts_with("-h") || abbreviates(arg, "help"))) {
      return deliver(out_fd, err_fd, usage_text);
    } else if (!options_done && abbreviates(arg, "version")) {
      return deliver(out_fd, err_fd, version_text);
    } else if (!options_done && arg.starts_with("--")) {
      // Comes before the short-option test, which would cut "--foo" down to "--".
      return usage_error(err_fd, "unrecognized option " + quote_text(arg, false));
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      // Names just the first letter, so "-xyz" is reported as "-x"; a lone "-" is too short and
      // counts as an operand.
      return usage_error(err_fd, "invalid option " + quote_text(arg.substr(0, 2), false));
    } else {
      return usage_error(err_fd, "extra operand " + quote_text(arg, false));
    }
  }

  fd_source input(in_fd);
  const verdict answer = find_runner_up(input);
  if (!answer.error.empty()) return complain(err_fd, exit_failure, answer.error);
  std::array<char, 16> line{};
  // The last byte is held back for the newline. The largest number, 2^30 = 1073741824, has ten
  // digits, so it fits.
  char* const end = std::to_chars(line.data(), line.data() + line.size() - 1, answer.runner_up).ptr;
  *end = '\n';
  return deliver(out_fd, err_fd, {line.data(), static_cast<std::size_t>(end + 1 - line.data())});
}

// Globals, since a terminate handler takes no arguments.
int terminate_err_fd = STDERR_FILENO;
std::terminate_handler default_terminate = nullptr;

// The C++ runtime ends here, with no exception active, when it cannot
// allocate an exception to throw: memory ran out even for that.
[[noreturn]] void on_terminate() noexcept {
  if (std::current_exception() == nullptr) {
    // Reporting uses string views and a fixed array, so it needs no heap memory here.
    complain(terminate_err_fd, exit_failure, "out of memory");
    ::_exit(exit_failure);
  }
  if (default_terminate != nullptr) default_terminate();
  std::abort();
}

}  // namespace

int run(int argc, const char* const* argv, int in_fd, int out_fd, int err_fd) {
  // Set before the handler is installed, so that the handler finds this run's descriptor.
  terminate_err_fd = err_fd;
  default_terminate = std::set_terminate(on_terminate);
  try {
    return run_options_and_input(argc, argv, in_fd, out_fd, err_fd);
  } catch (const std::bad_alloc&) {
    return complain(err_fd, exit_failure, "out of memory");
  }
}

}  // namespace runner_up
