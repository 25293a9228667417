// Where the reader's bytes come from: a file descriptor, memory, or a
// source of the caller's; and waiting on a descriptor that is not ready.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace runner_up {

// Where the bytes come from. read() returns 0 only at the end of the input and
// throws std::system_error when the source fails.
class byte_source {
 public:
  virtual ~byte_source() = default;
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
  // Takes back the last `count` bytes read, to be read again next, where the
  // source can; false where it cannot (a pipe).
  virtual bool unread(std::size_t /*count*/) noexcept { return false; }
  // How many bytes the source holds, where it can tell (a regular file, when
  // it was opened: it may have grown since). The reader's first buffer is
  // made to fit, so that a small input costs no more memory than it needs.
  [[nodiscard]] virtual std::optional<std::size_t> size_hint() const noexcept {
    return std::nullopt;
  }
  // Called when a read has filled the reader's first buffer and it grows: the
  // input is large, and what pays only for large input (a larger pipe
  // buffer) is worth asking for.
  virtual void expect_large_input() noexcept {}
};

// Waits until fd is ready for `events` (poll(2)'s POLLIN or POLLOUT), or has
// hung up or failed. Returns 0, or the errno of a poll that failed.
int wait_until_ready(int fd, short events) noexcept;

// A file descriptor, read with read(2), waiting with poll(2) when it is
// non-blocking and empty. It is not closed here.
class fd_source final : public byte_source {
 public:
  explicit fd_source(int fd) noexcept;
  std::size_t read(char* buffer, std::size_t size) override;
  // Moves the offset back, on a file that can seek.
  bool unread(std::size_t count) noexcept override;
  // A regular file's size.
  [[nodiscard]] std::optional<std::size_t> size_hint() const noexcept override;
  // On a pipe, asks for a larger pipe buffer: the writer then runs ahead
  // further and each read brings more, with fewer switches between the two.
  void expect_large_input() noexcept override;

 private:
  enum class kind { other, regular, pipe };
  int fd_;
  kind kind_ = kind::other;
  std::size_t size_ = 0;  // of a regular file
};

// Bytes in memory.
class memory_source final : public byte_source {
 public:
  explicit memory_source(std::string_view bytes) noexcept : rest_(bytes) {}
  std::size_t read(char* buffer, std::size_t size) override;
  bool unread(std::size_t count) noexcept override;

 private:
  std::string_view rest_;  // what has not been read yet
};

}  // namespace runner_up
