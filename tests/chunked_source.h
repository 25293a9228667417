// Sources for tests, built on memory_source through byte_source's interface:
// bytes handed out a few at a time, and what a source still holds.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "input/byte_source.h"

namespace runner_up::testing {

// Bytes in memory, handed out at most `chunk` at a time (SIZE_MAX: as much
// as a read asks for), so that a test places the reader's refills where it
// likes.
class chunked_source final : public byte_source {
 public:
  chunked_source(std::string_view bytes, std::size_t chunk) noexcept
      : bytes_(bytes), chunk_(std::max<std::size_t>(chunk, 1)) {}
  std::size_t read(char* buffer, std::size_t size) override {
    return bytes_.read(buffer, std::min(size, chunk_));
  }
  bool unread(std::size_t count) noexcept override { return bytes_.unread(count); }

 private:
  memory_source bytes_;
  std::size_t chunk_;
};

// What the source has not handed out yet, what its next reader gets: read to
// its end and taken back, so that it still holds it. The source must take
// bytes back; one that cannot gives a text no input ends with.
inline std::string rest_of(byte_source& source) {
  std::string rest;
  char buffer[4096];
  while (const std::size_t got = source.read(buffer, sizeof buffer))
    rest.append(buffer, got);
  if (!source.unread(rest.size())) return "(a source that takes no bytes back)";
  return rest;
}

}  // namespace runner_up::testing
