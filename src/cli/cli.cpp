#include "cli/cli.h"

#include <getopt.h>
#include <poll.h>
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

#include "input/byte_source.h"
#include "input/quote.h"
#include "read/read_tournament.h"

#ifndef RUNNER_UP_VERSION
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
    "Exit status: 0 on success, 1 for bad input, an input/output error or out of\n"
    "memory, 2 for a usage error.\n";

constexpr std::string_view version_text = "runner-up " RUNNER_UP_VERSION "\n";

constexpr int version_option = 0x100;  // beyond every byte: --version has no short form
constexpr std::array<option, 3> long_options = {{{"help", no_argument, nullptr, 'h'},
                                                 {"version", no_argument, nullptr, version_option},
                                                 {nullptr, 0, nullptr, 0}}};

// Returns 0 or the errno of the failed write. The pieces go out in one
// writev where they can, so that a message stays one line among others. A
// non-blocking descriptor that is full is waited for, as a blocking one would be.
int write_all(int fd, std::initializer_list<std::string_view> pieces) {
  std::array<iovec, 4> parts{};
  std::size_t count = 0;
  for (const std::string_view piece : pieces) {
    if (!piece.empty()) parts[count++] = {const_cast<char*>(piece.data()), piece.size()};
  }
  iovec* next = parts.data();
  while (count > 0) {
    const ssize_t done = ::writev(fd, next, static_cast<int>(count));
    if (done < 0) {
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) return errno;
      if (const int error = wait_until_ready(fd, POLLOUT)) return error;
      continue;
    }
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
  return complain(err_fd, exit_usage, what, "; try \"runner-up --help\" for more information");
}

// An argument in a usage message, quoted and cut as quoted input is.
std::string quote_argument(std::string_view arg) {
  return quote_text(arg.substr(0, reader::quote_limit), arg.size() > reader::quote_limit);
}

// The operand after "runner-up < ", as a shell reads it back: bare where no
// shell gives its bytes a meaning, else in single quotes. FILE stands in where
// the name would mislead or could not be shown as it is: bytes outside
// printable ASCII (the message shows them as \xHH), no name, "-" (which here
// would name a file, not standard input), or longer than a file name may be.
std::string redirect_target(std::string_view name) {
  constexpr std::size_t longest_name = 255;
  const auto printable = [](char c) { return c >= 0x20 && c < 0x7f; };
  if (name.empty() || name == "-" || name.size() > longest_name ||
      !std::ranges::all_of(name, printable)) {
    return "FILE";
  }
  const auto bare = [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("_./-+,:@%").find(c) != std::string_view::npos;
  };
  if (std::ranges::all_of(name, bare)) return std::string(name);
  std::string quoted = "'";
  for (const char c : name) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

int operand_error(int err_fd, std::string_view operand) {
  return complain(
      err_fd, exit_usage, "extra operand " + quote_argument(operand),
      "; the tournament is read from standard input: runner-up < " + redirect_target(operand));
}

std::string quote_option(const option& o) {
  return std::string("\"--") + o.name + '"';
}

// What getopt_long refused, which with opterr = 0 it tells only through
// optopt (0 for an unknown long option) and optind.
std::string option_error(char* const* argv) {
  if (optopt == 0) {
    const std::string_view arg = argv[optind - 1];
    const std::string_view name = arg.substr(2, arg.find('=') - 2);
    std::string possibilities;
    int matches = 0;
    for (const option& o : long_options) {
      if (o.name != nullptr && std::string_view(o.name).starts_with(name)) {
        possibilities.append(" ").append(quote_option(o));
        ++matches;
      }
    }
    if (matches > 1) {
      return "option " + quote_argument(arg) + " is ambiguous; possibilities:" + possibilities;
    }
    return "unrecognized option " + quote_argument(arg);
  }
  for (const option& o : long_options) {
    if (o.name != nullptr && o.val == optopt) {
      return "option " + quote_option(o) + " doesn't allow an argument";
    }
  }
  const char bad[] = {'-', static_cast<char>(optopt)};
  return "invalid option " + quote_argument({bad, sizeof bad});
}

int answer_input(kernel choice, int in_fd, int out_fd, int err_fd) {
  // find_runner_up_fd's reading, with the program's name for its input.
  fd_source input(in_fd);
  const verdict answer = read_tournament(input, reader::default_capacity, choice, "standard input");
  if (answer.code != errc::none) return complain(err_fd, exit_failure, answer.message);
  std::array<char, 16> line{};
  char* const end = std::to_chars(line.data(), line.data() + line.size() - 1, answer.runner_up).ptr;
  *end = '\n';
  return deliver(out_fd, err_fd, {line.data(), static_cast<std::size_t>(end + 1 - line.data())});
}

int run_options_and_input(int argc, char* const* argv, int in_fd, int out_fd, int err_fd) {
  opterr = 0;
  optind = 0;  // starts getopt_long afresh
  // The leading '-' has operands handed back in turn (as 1), which no
  // environment changes: POSIXLY_CORRECT would otherwise end the options at
  // the first operand. Operands still wait until every option is seen.
  const char* operand = nullptr;
  for (int c = 0; (c = ::getopt_long(argc, argv, "-h", long_options.data(), nullptr)) != -1;) {
    if (c == 1) {
      if (operand == nullptr) operand = optarg;
      continue;
    }
    if (c == 'h') return deliver(out_fd, err_fd, usage_text);
    if (c == version_option) return deliver(out_fd, err_fd, version_text);
    return usage_error(err_fd, option_error(argv));
  }
  if (operand == nullptr && optind < argc) operand = argv[optind];  // after "--"
  if (operand != nullptr) return operand_error(err_fd, operand);
  return answer_input(best_kernel(), in_fd, out_fd, err_fd);
}

int terminate_err_fd = STDERR_FILENO;
std::terminate_handler default_terminate = nullptr;

// The C++ runtime ends here, with no exception active, when it cannot
// allocate an exception to throw: memory ran out even for that.
[[noreturn]] void on_terminate() noexcept {
  if (std::current_exception() == nullptr) {
    complain(terminate_err_fd, exit_failure, "out of memory");
    ::_exit(exit_failure);
  }
  if (default_terminate != nullptr) default_terminate();
  std::abort();
}

// Runs body with memory that runs out ending it as a clean error.
template <class Body>
int ending_out_of_memory_cleanly(int err_fd, const Body& body) {
  terminate_err_fd = err_fd;
  // A second run in the same process finds its own handler installed.
  if (const std::terminate_handler previous = std::set_terminate(on_terminate);
      previous != on_terminate) {
    default_terminate = previous;
  }
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return complain(err_fd, exit_failure, "out of memory");
  }
}

}  // namespace

int run(int argc, char* const* argv, int in_fd, int out_fd, int err_fd) {
  return ending_out_of_memory_cleanly(
      err_fd, [&] { return run_options_and_input(argc, argv, in_fd, out_fd, err_fd); });
}

int run_with_kernel(kernel choice, int in_fd, int out_fd, int err_fd) {
  return ending_out_of_memory_cleanly(err_fd,
                                      [&] { return answer_input(choice, in_fd, out_fd, err_fd); });
}

}  // namespace runner_up
