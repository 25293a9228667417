// The portable kernel: numbers a 64-bit word at a time (short_runs.h), and
// the reader's own token path for what they leave.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "input/parse.h"
#include "kernels/generic/padded_numbers.h"
#include "kernels/generic/short_runs.h"
#include "kernels/kernel.h"

namespace runner_up {

// Without SIMD, masks of whole blocks measured slower than one number at a time.
struct scalar_kernel {
  static constexpr std::string_view name = "scalar";
  static constexpr bool blocks = false;
  // The hooks it supplies (see kernel.h).
  static constexpr bool with_read_runs = true;
  static constexpr bool with_read_padded = true;
  static constexpr bool with_parse_padded = false;
  static constexpr bool with_parse_spaced_block = false;
  [[nodiscard]] static const char* parse(const char* first, const char* last,
                                         std::int32_t& value) noexcept {
    return parse_short_int32(first, last, value);
  }
  // Runs of short numbers, and numbers of up to ten digits between them, a
  // word at a time (see short_runs.h).
  template <class Sink>
  [[gnu::always_inline]] static std::int64_t read_runs(char*& pos, const char* end,
                                                       std::int64_t& count, Sink& sink) {
    return read_short_runs<between_runs::every_number>(pos, end, count, sink);
  }
  // Zero-padded numbers one after another (see padded_numbers.h), for text
  // that the runs leave: the zeros a word at a time.
  static padded_read read_padded(const char* taken, const char* end, std::int64_t most,
                                 std::int32_t* out) noexcept {
    return read_padded_numbers<scalar_kernel>(taken, end, most, out);
  }
  [[gnu::always_inline]] [[nodiscard]] static std::size_t zero_run(const char* p) noexcept {
    std::size_t run = 0;
    std::uint64_t word = 0;
    // Stops at the sentinel at the latest, which is no '0'.
    while ((word = detail::load8(p + run) ^ 0x3030303030303030U) == 0)
      run += 8;
    return run + static_cast<std::size_t>(std::countr_zero(word)) / 8;
  }
  // One zero of the run stays, so that a number of zeros alone has a digit.
  [[gnu::always_inline]] [[nodiscard]] static const char* number_after_sign(
      const char* p, const char* last, std::uint64_t negative, unsigned char /*lead*/,
      std::int32_t& value) noexcept {
    const char* const from = *p == '0' ? p + zero_run(p) - 1 : p;
    return detail::parse_short_digits<15>(from, last, negative, value);
  }
  [[nodiscard]] static bool supported() noexcept { return true; }
};
static_assert(kernel_pieces<scalar_kernel>);

}  // namespace runner_up
