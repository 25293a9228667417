// Numbers one after another, any run of leading zeros passed over in one
// step: zero-padded text, which the blocks miss and which the short parsers
// give up on after ten digits. Written once; a kernel that opts in (a
// `read_padded` of its own) supplies the two steps and compiles the loop for
// its instruction set.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input/parse.h"
#include "kernels/kernel.h"

namespace runner_up {

// Takes at most `most` numbers from `taken` (the start of the data or the end
// of a number) on, each behind any spaces and an optional sign, and stops
// early at anything the one-at-a-time reader must decide: no digit, more than
// the kernel's digits after the zeros, out of range, or digits that reach
// `end`. Needs the reader's sentinel at `end` (no space, sign or digit), so
// that no step reads more than 64 bytes past it. The kernel gives
// number_after_sign(p, end, negative, lead, value): the number whose digits
// (the leading zeros, then at least one digit) start at p, behind the byte
// `lead` if it is a sign, else with lead its first digit; its end, or nullptr
// as parse_short_int32 gives it.
template <class Kernel>
[[gnu::always_inline]] inline padded_read read_padded_numbers(const char* taken, const char* end,
                                                              std::int64_t most,
                                                              std::int32_t* out) {
  const char* p = taken;
  while (most > 0) {
    // Branches, where a lookup would make each number's start wait for the
    // byte before it. Every space lies at or below ' ', so one test passes a
    // sign or a digit; below it, the spaces' bits pick them out.
    constexpr std::uint64_t space_bits = std::uint64_t{1} << ' ' | 0x3E00U;
    while (static_cast<unsigned char>(*p) <= ' ' &&
           (space_bits >> static_cast<unsigned char>(*p) & 1U) != 0)
      ++p;
    const auto [digits, negative] = detail::split_sign(p);
    const char* const number_end =
        Kernel::number_after_sign(digits, end, negative, static_cast<unsigned char>(*p), *out);
    if (number_end == nullptr) break;
    ++out;
    --most;
    taken = number_end;
    p = number_end;
  }
  return {taken, out};
}

}  // namespace runner_up
