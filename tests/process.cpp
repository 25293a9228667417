#include "process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace runner_up::testing {

namespace {

// A temporary file that is removed when it goes out of scope.
class temp_file {
 public:
  temp_file() {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/runner-up-test-XXXXXX";
    const int fd = ::mkstemp(path_.data());
    if (fd < 0) throw std::runtime_error("mkstemp failed");
    ::close(fd);
  }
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

// In the child: puts `path` opened with `flags` on `fd`, or closes fd.
void place(int fd, stream kind, const std::string& path, int flags) {
  int opened = -1;
  switch (kind) {
    case stream::closed:
      ::close(fd);
      return;
    case stream::capture:
      opened = ::open(path.c_str(), flags);
      break;
    case stream::dev_full:
      opened = ::open("/dev/full", O_WRONLY);
      break;
    case stream::directory:
      opened = ::open("/", O_RDONLY | O_DIRECTORY);
      break;
  }
  if (opened < 0 || ::dup2(opened, fd) < 0) ::_exit(126);
  if (opened != fd) ::close(opened);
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

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    place(STDERR_FILENO, stream::capture, err.path(), O_WRONLY | O_TRUNC);
    place(STDIN_FILENO, options.in, in.path(), O_RDONLY);
    place(STDOUT_FILENO, options.out, out.path(), O_WRONLY | O_TRUNC);
    if (options.address_space != 0) {
      const rlimit limit{options.address_space, options.address_space};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int wait_status = 0;
  if (::waitpid(pid, &wait_status, 0) != pid) throw std::runtime_error("waitpid failed");

  child_result result;
  result.out = out.contents();
  result.err = err.contents();
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  return result;
}

}  // namespace runner_up::testing
