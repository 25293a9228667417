// Numbers one after another, any run of leading zeros passed over in one
// step: zero-padded text, which the blocks miss and which the short parsers
// give up on after ten digits. Written once; a kernel that opts in (a
// `read_padded` of its own) supplies the two steps and compiles the loop for
// its instruction set.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "parse.h"

namespace runner_up {

namespace detail {

// 1 for each of the six spaces, else 0.
struct space_step_table {
  std::array<std::uint8_t, 256> of{};

  constexpr space_step_table() {
    for (int c = 0; c < 256; ++c)
      of[static_cast<std::size_t>(c)] = is_space(static_cast<unsigned char>(c)) ? 1 : 0;
  }
};

inline constexpr space_step_table space_step;

}  // namespace detail

// Where read_padded_numbers stopped: the end of the last number taken, and
// the end of the values written.
struct padded_read {
  const char* taken;
  std::int32_t* out;
};

// Takes at most `most` numbers from `taken` (the start of the data or the end
// of a number) on, each behind any spaces and an optional sign, and stops
// early at anything the one-at-a-time reader must decide: no digit, more than
// the kernel's digits after the zeros, out of range, or digits that reach
// `end`. Needs the reader's sentinel at `end` (no space, sign or digit), so
// that no step reads more than 64 bytes past it. The kernel gives:
// - zero_run(p): how many '0' bytes start at p, up to a limit of its own
//   (any number from 1 up), reading no more than 64 bytes past the first
//   byte that is no '0';
// - parse_digits(p, end, negative, value): the digits at p (at least one, as
//   many as it takes), their end, or nullptr as parse_short_int32 gives it.
template <class Kernel>
[[gnu::always_inline]] inline padded_read read_padded_numbers(const char* taken, const char* end,
                                                              std::int64_t most,
                                                              std::int32_t* out) {
  const char* p = taken;
  while (most > 0) {
    // One or two bytes of space ("\r\n") or none (packed text) by lookups
    // without a branch: the reader skips longer runs.
    p += detail::space_step.of[static_cast<unsigned char>(*p)];
    p += detail::space_step.of[static_cast<unsigned char>(*p)];
    const auto [digits, negative] = detail::split_sign(p);
    // One zero of the run stays, so that a number of zeros alone has a digit.
    std::size_t zeros = 0;
    if (*digits == '0') zeros = Kernel::zero_run(digits) - 1;
    const char* const number_end = Kernel::parse_digits(digits + zeros, end, negative, *out);
    if (number_end == nullptr) break;
    ++out;
    --most;
    taken = number_end;
    p = number_end;
  }
  return {taken, out};
}

}  // namespace runner_up
