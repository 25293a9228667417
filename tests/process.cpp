/*
 * Starts a program with chosen standard streams, environment and resource limits, waits for it,
 * and returns its output, its error text and how it ended. Input goes into a temporary file or
 * down a pipe. Captured output comes back through temporary files, which are read once the child
 * is gone. Pipes, argv and envp are built before the fork, and the child then only places
 * descriptors, sets limits and execs. The parent closes its copies of the child's pipe ends,
 * feeds, drains and waits, in that order.
 */
#include "process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace runner_up::testing {

namespace {

// A temporary file that is removed when it goes out of scope.
class temp_file {
 public:
  temp_file() {
    const char* dir = std::getenv("TMPDIR");
    // mkstemp writes the chosen name over the six X's, so path_ must be a writable string that
    // ends in them.
    path_ = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/runner-up-test-XXXXXX";
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::close(fd);
  }
  // A copy would unlink the same path a second time, and the first to go would take the file from
  // the other.
  temp_file(const temp_file&) = delete;
  temp_file& operator=(const temp_file&) = delete;
  ~temp_file() { ::unlink(path_.c_str()); }

  [[nodiscard]] const std::string& path() const { return path_; }
  [[nodiscard]] std::string contents() const {
    std::ifstream file(path_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }

 private:
  std::string path_;
};

// In the child: puts what `kind` names on `fd`; `pipe_end` is the child's end
// of the pipe for pieces, held_open, gone and full_pipe, or the parent's file
// for shared_file.
void place(int fd, stream kind, const std::string& path, int flags, int pipe_end) {
  int opened = -1;
  switch (kind) {
    case stream::closed:
      ::close(fd);
      return;
    case stream::capture:
      opened = ::open(path.c_str(), flags);
      break;
    case stream::pieces:
    case stream::held_open:
    case stream::shared_file:
    case stream::gone:
    case stream::full_pipe:
      opened = pipe_end;
      break;
    case stream::dev_full:
      opened = ::open("/dev/full", O_WRONLY);
      break;
    case stream::directory:
      // The open succeeds, but a read from it fails with EISDIR.
      opened = ::open("/", O_RDONLY | O_DIRECTORY);
      break;
  }
  // Exit status 126 stands for a setup step that failed in the child, 127 for a failed execve.
  if (opened < 0 || ::dup2(opened, fd) < 0) ::_exit(126);
  // When the descriptor already is the target, dup2 changes nothing and closing it would lose the
  // stream.
  if (opened != fd) ::close(opened);
}

// Waits for the child, killing it after timeout_ms: a hang becomes a failure.
int wait_for(pid_t pid, int timeout_ms) {
  int wait_status = 0;
  for (int waited_ms = 0;; ++waited_ms) {
    // Polls about once a millisecond. With a timeout of 3, turns 0 to 2 poll, turn 2 also kills,
    // and turn 3 blocks until the killed child is reaped.
    const pid_t done = ::waitpid(pid, &wait_status, waited_ms < timeout_ms ? WNOHANG : 0);
    if (done == pid) return wait_status;
    if (done < 0 && errno != EINTR) throw std::runtime_error("waitpid failed");
    if (waited_ms + 1 == timeout_ms) ::kill(pid, SIGKILL);
    ::usleep(1000);
  }
}

// Reads from the current offset to end of file. On a pipe, that end comes only when every write
// end is closed.
std::string rest_of(int fd) {
  std::string rest;
  char buffer[65536];
  for (ssize_t got = 0; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
    rest.append(buffer, static_cast<std::size_t>(got));
  return rest;
}

// The parent's environment with `changes` made, as execve takes it.
std::vector<std::string> environment_with(const std::vector<std::string>& changes) {
  std::vector<std::string> entries;
  for (char* const* entry = environ; *entry != nullptr; ++entry)
    entries.emplace_back(*entry);
  for (const std::string& change : changes) {
    // "NAME=value" replaces or adds an entry, "NAME=" sets it empty, and a bare "NAME" only
    // removes it. The '=' test below keeps a change to HOME from erasing HOMEPAGE.
    const std::string name = change.substr(0, change.find('='));
    std::erase_if(entries, [&](const std::string& entry) {
      return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
    });
    if (change.size() > name.size()) entries.push_back(change);
  }
  return entries;
}

}  // namespace

child_result run_child(const std::string& program, const std::vector<std::string>& args,
                       const child_options& options) {
  temp_file in;
  temp_file out;
  temp_file err;
  {
    std::ofstream file(in.path(), std::ios::binary);
    file << options.input;
    if (!file.flush()) throw std::runtime_error("cannot write the child's input");
  }

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args)
    argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment = environment_with(options.environment);
  std::vector<char*> envp;
  envp.reserve(environment.size() + 1);
  for (std::string& entry : environment)
    envp.push_back(entry.data());
  // envp points into the strings of `environment`, which must stay unchanged until the exec.
  envp.push_back(nullptr);

  int in_pipe[2] = {-1, -1};
  int out_pipe[2] = {-1, -1};
  const bool in_is_pipe = options.in == stream::pieces || options.in == stream::held_open;
  const bool out_is_pipe = options.out == stream::gone || options.out == stream::full_pipe;
  if ((in_is_pipe && ::pipe(in_pipe) != 0) || (out_is_pipe && ::pipe(out_pipe) != 0)) {
    throw std::runtime_error("pipe failed");
  }
  // The read end and the write end are open files of their own: the flag is
  // the child's alone.
  for (const int child_end : {in_pipe[0], out_pipe[1]}) {
    if (options.nonblocking && child_end >= 0 &&
        ::fcntl(child_end, F_SETFL, ::fcntl(child_end, F_GETFL) | O_NONBLOCK) != 0) {
      throw std::runtime_error("fcntl failed");
    }
  }
  std::size_t filled = 0;  // of a full_pipe, before the child writes
  if (options.out == stream::full_pipe) {
    // Non-blocking for the filling only, so that the write on a full pipe fails instead of
    // hanging. The saved flags already include what options.nonblocking set.
    const int flags = ::fcntl(out_pipe[1], F_GETFL);
    ::fcntl(out_pipe[1], F_SETFL, flags | O_NONBLOCK);
    const std::string page(4096, '.');
    for (ssize_t put = 0; (put = ::write(out_pipe[1], page.data(), page.size())) > 0;)
      filled += static_cast<std::size_t>(put);
    ::fcntl(out_pipe[1], F_SETFL, flags);
  }
  // The child inherits this open file and shares its offset: if it reads 4 bytes of "abcdef", the
  // parent later finds "ef" unread.
  const int shared = options.in == stream::shared_file ? ::open(in.path().c_str(), O_RDONLY) : -1;
  if (options.in == stream::shared_file && shared < 0) throw std::runtime_error("open failed");
  if (options.out == stream::gone) {
    ::close(out_pipe[0]);  // the reader goes away before anything is written
    out_pipe[0] = -1;
  }

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    // A write end left open in the child would keep its own stdin from ever reaching end of file.
    if (in_pipe[1] >= 0) ::close(in_pipe[1]);
    if (out_pipe[0] >= 0) ::close(out_pipe[0]);
    place(STDERR_FILENO, stream::capture, err.path(), O_WRONLY | O_TRUNC, -1);
    place(STDIN_FILENO, options.in, in.path(), O_RDONLY, shared >= 0 ? shared : in_pipe[0]);
    place(STDOUT_FILENO, options.out, out.path(), O_WRONLY | O_TRUNC, out_pipe[1]);
    for (const auto& [resource, bytes] : {std::pair{RLIMIT_AS, options.address_space},
                                          std::pair{RLIMIT_DATA, options.data_limit}}) {
      // Zero leaves a limit as inherited. The hard limit is lowered too, so an unprivileged child
      // cannot raise it again.
      const rlimit limit{bytes, bytes};
      if (bytes != 0 && ::setrlimit(resource, &limit) != 0) ::_exit(126);
    }
    ::signal(SIGPIPE, options.ignore_sigpipe ? SIG_IGN : SIG_DFL);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  // While the parent held this end, rest_of would never see the end of the child's output.
  if (out_pipe[1] >= 0) ::close(out_pipe[1]);
  // The parent must outlive a child that stops reading early.
  const auto previous = ::signal(SIGPIPE, SIG_IGN);
  // With the parent's read end closed, a write after the child has gone fails and ends the loop.
  if (in_pipe[0] >= 0) {
    ::close(in_pipe[0]);
    std::string_view rest = options.input;
    // held_open sends the whole input in one write and keeps the pipe open until the child has
    // ended, so the child gets the data but no end of file.
    const std::size_t piece = options.in == stream::pieces ? options.piece : rest.size();
    while (!rest.empty()) {
      const std::size_t n = std::min(rest.size(), piece);
      if (::write(in_pipe[1], rest.data(), n) != static_cast<ssize_t>(n)) break;
      rest.remove_prefix(n);
      if (options.in == stream::pieces) ::usleep(static_cast<useconds_t>(options.pause_us));
    }
    if (options.in == stream::pieces) ::close(in_pipe[1]);
  }
  std::string drained;
  if (options.out == stream::full_pipe) {
    ::usleep(static_cast<useconds_t>(options.pause_us));
    drained = rest_of(out_pipe[0]);
    ::close(out_pipe[0]);
  }
  const int wait_status = wait_for(pid, options.timeout_ms);
  if (options.in == stream::held_open) ::close(in_pipe[1]);
  ::signal(SIGPIPE, previous);

  child_result result;
  // Cuts off the filler: with 65536 bytes filled, the child's output starts at offset 65536. The
  // min gives an empty string where substr would throw.
  result.out = options.out == stream::full_pipe ? drained.substr(std::min(filled, drained.size()))
                                                : out.contents();
  result.err = err.contents();
  if (shared >= 0) {
    result.unread = rest_of(shared);
    ::close(shared);
  }
  // Death by a signal maps as in a shell: SIGKILL, which a timeout sends, gives 128 + 9 = 137.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return result;
}

}  // namespace runner_up::testing
