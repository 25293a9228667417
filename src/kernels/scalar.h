// The portable kernel: numbers a 64-bit word at a time (short_runs.h), and
// the reader's own token path for what they leave.
#pragma once

#include <cstdint>
#include <string_view>

#include "kernels/generic/short_runs.h"
#include "parse.h"

namespace runner_up {

// Without SIMD, masks of whole blocks measured slower than one number at a time.
struct scalar_kernel {
  static constexpr std::string_view name = "scalar";
  static constexpr bool blocks = false;
  [[nodiscard]] static const char* parse(const char* first, const char* last,
                                         std::int32_t& value) noexcept {
    return parse_short_int32(first, last, value);
  }
  // Runs of short numbers, and numbers of up to ten digits between them, a
  // word at a time (see short_runs.h).
  template <class Sink>
  [[gnu::always_inline]] static std::int64_t read_runs(char*& pos, const char* end,
                                                       std::int64_t& count, Sink& sink) {
    return read_short_runs(pos, end, count, sink);
  }
  [[nodiscard]] static bool supported() noexcept { return true; }
};

}  // namespace runner_up
