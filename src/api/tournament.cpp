#include "runner_up/tournament.h"

#include <exception>
#include <new>
#include <string>

#include "read/read_tournament.h"

namespace runner_up {

namespace {

// A byte_reader as a byte source: whatever it throws, but running out of
// memory, is a read error with its own text.
class reader_source final : public byte_source {
 public:
  explicit reader_source(const byte_reader& read) noexcept : read_(read) {}
  std::size_t read(char* buffer, std::size_t size) override {
    std::size_t got = 0;
    try {
      got = read_(buffer, size);
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      throw source_failure(e.what());
    } catch (...) {
      throw source_failure("unknown exception");
    }
    // More than the buffer holds has been written past its end already:
    // nothing of it can be trusted.
    if (got > size) {
      throw source_failure("the byte reader returned " + std::to_string(got) +
                           " bytes for a buffer of " + std::to_string(size));
    }
    return got;
  }

 private:
  const byte_reader& read_;
};

}  // namespace

verdict find_runner_up(std::string_view text) noexcept {
  memory_source input(text);
  return read_tournament(input);
}

verdict find_runner_up_fd(int fd) noexcept {
  fd_source input(fd);
  return read_tournament(input);
}

verdict find_runner_up(const byte_reader& read) noexcept {
  reader_source input(read);
  return read_tournament(input);
}

}  // namespace runner_up
