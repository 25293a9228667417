#include "input/byte_source.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace runner_up {

int wait_until_ready(int fd, short events) noexcept {
  pollfd wanted{fd, events, 0};
  // Readiness, a hang-up or an error all end the wait: the next read or
  // write then tells which.
  while (::poll(&wanted, 1, -1) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

fd_source::fd_source(int fd) noexcept : fd_(fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return;
  if (S_ISREG(info.st_mode)) {
    kind_ = kind::regular;
    // Only a hint: a size that does not fit makes a buffer that grows.
    size_ = static_cast<std::size_t>(info.st_size);
  } else if (S_ISFIFO(info.st_mode)) {
    kind_ = kind::pipe;
  }
}

std::optional<std::size_t> fd_source::size_hint() const noexcept {
  if (kind_ == kind::regular) return size_;
  return std::nullopt;
}

void fd_source::expect_large_input() noexcept {
#ifdef F_SETPIPE_SZ
  // Only a wish: the system's limit for unprivileged users may refuse it.
  if (kind_ == kind::pipe) (void)::fcntl(fd_, F_SETPIPE_SZ, 1 << 20);
#endif
}

std::size_t fd_source::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // A descriptor left non-blocking (a shared pipe or terminal) that is
      // empty for now: wait for the writer, as a blocking read would.
      if (const int error = wait_until_ready(fd_, POLLIN)) {
        throw std::system_error(error, std::generic_category(), "poll");
      }
    } else if (errno != EINTR) {
      throw std::system_error(errno, std::generic_category(), "read");
    }
  }
}

bool fd_source::unread(std::size_t count) noexcept {
  if (count == 0) return true;
  return kind_ != kind::pipe && ::lseek(fd_, -static_cast<off_t>(count), SEEK_CUR) >= 0;
}

std::size_t memory_source::read(char* buffer, std::size_t size) {
  const std::size_t count = std::min(size, rest_.size());
  std::memcpy(buffer, rest_.data(), count);
  rest_.remove_prefix(count);
  return count;
}

bool memory_source::unread(std::size_t count) noexcept {
  rest_ = {rest_.data() - count, rest_.size() + count};
  return true;
}

}  // namespace runner_up
