// run() in this process, on descriptors that the test holds: more than one
// run in a process, and standard streams left non-blocking. Nothing here
// starts the executable, so these run under an emulator too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace runner_up {
namespace {

// An unnamed file that is gone when closed.
class scratch_file {
 public:
  explicit scratch_file(const std::string& contents = {}) : file_(std::tmpfile()) {
    if (file_ == nullptr) throw std::runtime_error("tmpfile failed");
    if (!contents.empty() &&
        ::write(fd(), contents.data(), contents.size()) != static_cast<ssize_t>(contents.size())) {
      throw std::runtime_error("cannot write a scratch file");
    }
    ::lseek(fd(), 0, SEEK_SET);
  }
  scratch_file(const scratch_file&) = delete;
  scratch_file& operator=(const scratch_file&) = delete;
  ~scratch_file() { std::fclose(file_); }

  [[nodiscard]] int fd() const { return ::fileno(file_); }
  [[nodiscard]] std::string contents() const { return read_to_end(fd(), 0); }

  // Everything from offset `from` (or from where fd stands, for -1) to the end.
  static std::string read_to_end(int fd, off_t from) {
    if (from >= 0) ::lseek(fd, from, SEEK_SET);
    std::string text;
    char buffer[4096];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return text;
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }

 private:
  std::FILE* file_;
};

struct outcome {
  std::string out;
  std::string err;
  int status;
};

// run() with the program's name and args, as main() calls it.
int run_with(std::vector<std::string> args, int in_fd, int out_fd, int err_fd) {
  args.insert(args.begin(), "runner-up");
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  return run(static_cast<int>(args.size()), argv.data(), in_fd, out_fd, err_fd);
}

outcome run_here(const std::vector<std::string>& args, const std::string& input) {
  const scratch_file in(input);
  const scratch_file out;
  const scratch_file err;
  const int status = run_with(args, in.fd(), out.fd(), err.fd());
  return {out.contents(), err.contents(), status};
}

const std::string version = "runner-up " RUNNER_UP_VERSION "\n";

// getopt_long keeps its place between calls: each run starts it afresh, so
// the second run of a pair answers as it would alone.
TEST(Run, ASecondRunInTheProcessIsAnsweredAsTheFirst) {
  const std::string usage = "Usage: runner-up [OPTION]\n";
  struct pair {
    std::vector<std::string> first;
    std::vector<std::string> second;
    std::string out;  // for --help, how it starts
    std::string err;
    int status;
  };
  for (const pair& p : std::vector<pair>{
           {{"-hx"}, {"--version"}, version, "", 0},
           {{"-hx"},
            {"-x"},
            "",
            "runner-up: invalid option \"-x\"; try \"runner-up --help\" for more information\n",
            2},
           {{"--bogus"}, {}, "1\n", "", 0},
           {{"a", "--version"}, {"--help"}, usage, "", 0},
           {{}, {"--version"}, version, "", 0},
       }) {
    const std::string first = p.first.empty() ? "(none)" : p.first[0];
    (void)run_here(p.first, "1 3 7");
    const outcome second = run_here(p.second, "1 3 7");
    if (p.out == usage) {
      EXPECT_TRUE(second.out.starts_with(usage)) << first << ": " << second.out;
    } else {
      EXPECT_EQ(second.out, p.out) << first;
    }
    EXPECT_EQ(second.err, p.err) << first;
    EXPECT_EQ(second.status, p.status) << first;
  }
}

// Waits for a child and gives its exit status, or 128 + the signal that ended it.
int wait_status(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Each run installs the handler that reports memory run out; a second run
// must not take its own handler for the one it replaced, or a terminate with
// an exception active would call itself until the stack ran out.
TEST(Run, TerminateAfterTwoRunsStillAborts) {
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    (void)run_here({"--version"}, "");
    (void)run_here({"--version"}, "");
    ::dup2(null, STDERR_FILENO);  // the default handler's message
    try {
      throw std::runtime_error("unhandled");
    } catch (...) {
      std::terminate();
    }
  }
  EXPECT_EQ(wait_status(pid), 128 + SIGABRT);
}

void set_nonblocking(int fd) {
  ASSERT_EQ(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK), 0);
}

// Standard input left non-blocking, as a parent may leave a shared pipe: a
// writer that pauses, even inside a number, is waited for.
TEST(Run, NonBlockingInputFromAWriterThatPauses) {
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  set_nonblocking(pipe_ends[0]);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    ::close(pipe_ends[0]);
    for (const std::string piece : {"2 1 1", "2 3", " 4\n"}) {
      ::usleep(50000);
      if (::write(pipe_ends[1], piece.data(), piece.size()) < 0) ::_exit(1);
    }
    ::pause();  // the answer comes without waiting for the end of the input
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  const scratch_file out;
  const scratch_file err;
  const int status = run_with({}, pipe_ends[0], out.fd(), err.fd());
  ::kill(writer, SIGKILL);
  (void)wait_status(writer);
  ::close(pipe_ends[0]);
  EXPECT_EQ(out.contents(), "4\n");  // ratings 1 12 3 4: 12 wins, 4 loses the final
  EXPECT_EQ(err.contents(), "");
  EXPECT_EQ(status, 0);
}

// A larger pipe buffer pays only for large input: the program asks for one
// once its first buffer has filled, never for a small input.
TEST(Run, ALargerPipeBufferOnlyForLargeInput) {
  const auto pipe_size_after = [](const std::string& input) {
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0) return -1;
    // Within the pipe's own buffer: written whole before the run.
    const bool written =
        ::write(pipe_ends[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    ::close(pipe_ends[1]);
    const scratch_file out;
    const scratch_file err;
    const int status = written ? run_with({}, pipe_ends[0], out.fd(), err.fd()) : -1;
    const int size = ::fcntl(pipe_ends[0], F_GETPIPE_SZ);
    ::close(pipe_ends[0]);
    return status == 0 && out.contents() == "1\n" ? size : -1;
  };
  int probe[2];
  ASSERT_EQ(::pipe(probe), 0);
  const int usual = ::fcntl(probe[0], F_GETPIPE_SZ);
  const bool may_grow = ::fcntl(probe[0], F_SETPIPE_SZ, 1 << 20) >= (1 << 20);
  ::close(probe[0]);
  ::close(probe[1]);
  if (!may_grow) GTEST_SKIP() << "this system keeps pipes at " << usual << " bytes";
  EXPECT_EQ(pipe_size_after("1\n3 7\n"), usual);
  // 2^14 ratings of two bytes each: the first wins its half, the last the final.
  std::string large = "14\n1\n";
  for (int i = 2; i < (1 << 14); ++i)
    large += "0\n";
  large += "7\n";
  ASSERT_LT(large.size(), static_cast<std::size_t>(usual));
  EXPECT_GE(pipe_size_after(large), 1 << 20);
}

// Standard output non-blocking and full when the program writes: it waits
// until the reader, after a pause, has made room, then writes the rest.
TEST(Run, NonBlockingOutputToAReaderThatPauses) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--help"}}) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    set_nonblocking(pipe_ends[1]);
    std::size_t filled = 0;
    const std::string page(4096, 'f');
    for (;;) {
      const ssize_t put = ::write(pipe_ends[1], page.data(), page.size());
      if (put <= 0) break;
      filled += static_cast<std::size_t>(put);
    }
    ASSERT_EQ(errno, EAGAIN);
    const scratch_file err;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe_ends[0]);
      const scratch_file in("1 3 7\n");
      ::_exit(run_with(args, in.fd(), pipe_ends[1], err.fd()));
    }
    ::close(pipe_ends[1]);
    ::usleep(100000);
    const std::string got = scratch_file::read_to_end(pipe_ends[0], -1);
    ::close(pipe_ends[0]);
    EXPECT_EQ(wait_status(child), 0);
    EXPECT_EQ(err.contents(), "");
    ASSERT_GT(got.size(), filled);
    EXPECT_EQ(got.substr(0, filled), std::string(filled, 'f'));
    const std::string written = got.substr(filled);
    if (args.empty()) {
      EXPECT_EQ(written, "1\n");
    } else {
      EXPECT_TRUE(written.starts_with("Usage: runner-up [OPTION]\n")) << written;
      EXPECT_TRUE(written.ends_with("2 for a usage error.\n")) << written;
    }
  }
}

}  // namespace
}  // namespace runner_up
