// Runs of short numbers, eight bytes at a time in a plain 64-bit word:
// numbers of up to eight digits that one byte of space parts, one length
// after another, as rating lists and one-digit inputs have them. Standard
// C++ only, so every kernel's read loop may use it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "kernels/generic/sink.h"
#include "parse.h"

namespace runner_up {

namespace detail {

// Bit 7 of each byte that is a number's last digit in a word of one-digit
// numbers and single spaces, digit first: d s d s d s d s.
inline constexpr std::uint64_t even_bytes = 0x0080008000800080U;
inline constexpr std::uint64_t odd_bytes = 0x8000800080008000U;

// Bit 7 of the bytes below byte n, for n from 0 to 8.
[[nodiscard]] constexpr std::uint64_t low_bytes(int n) noexcept {
  return n >= 8 ? 0x8080808080808080U : 0x8080808080808080U & ((std::uint64_t{1} << (8 * n)) - 1);
}

}  // namespace detail

// How many numbers the portable kernel reads one at a time (for a kernel with
// blocks: how many turns of the block reader's loop go by), after a call of
// read_short_runs that found no run or only short ones, before it calls it
// again: the cost of a look that finds nothing, spread so thinly that other
// input does not feel it.
inline constexpr std::int64_t short_run_retry = 64;

// A run that ends with fewer numbers than this, other than at the end of the
// data, ends the call too.
inline constexpr std::int64_t short_run_least = 4;

// The most bytes that a number of a run and its space take, and one more.
inline constexpr std::ptrdiff_t max_run_stride = 11;

namespace detail {

// Numbers of exactly Length digits, behind a sign if Signed, each followed by
// one space: `stride` bytes apart, so that where each starts is known without
// reading the one before it. Takes at most `most` of them from p on and
// returns where the first that does not fit begins.
template <int Length, bool Signed>
[[gnu::always_inline]] inline const char* read_one_length(const char* p, std::int64_t most,
                                                          std::int32_t*& out) {
  constexpr int stride = Length + (Signed ? 1 : 0) + 1;
  for (; most > 0; --most, p += stride) {
    std::uint64_t negative = 0;
    if constexpr (Signed) {
      negative = p[0] == '-';
      if ((negative | static_cast<std::uint64_t>(p[0] == '+')) == 0) break;
    }
    const char* const digits = p + (Signed ? 1 : 0);
    const std::uint64_t word = load8(digits);
    if ((non_digits(word) & low_bytes(Length)) != 0 ||
        !is_space(static_cast<unsigned char>(digits[Length])))
      break;
    // The digits at the top of the word, zeros (leading zero digits) below.
    const std::uint64_t aligned = (word ^ 0x3030303030303030U) << (8 * (8 - Length));
    std::uint64_t magnitude = 0;
    if constexpr (Length <= 4) {
      magnitude = four_digits(static_cast<std::uint32_t>(aligned >> 32));
    } else {
      magnitude = eight_digits(aligned);
    }
    // At most eight digits: always inside the range, and the sign costs a negation.
    *out++ = static_cast<std::int32_t>(
        static_cast<std::uint32_t>((magnitude ^ (0 - negative)) + negative));
  }
  return p;
}

// One-digit numbers and single spaces, four numbers to a word: takes at most
// `most` words from p on and returns where the first that does not fit begins.
[[gnu::always_inline]] inline const char* read_digit_words(const char* p, std::int64_t most,
                                                           std::int32_t*& out) {
  for (; most > 0; --most, p += 8) {
    const std::uint64_t word = load8(p);
    // Lines first, in one test: digits become 0..9 and newlines 0 (as in
    // non_digits, no carry leaves a byte). Then the full test for other words.
    const std::uint64_t lines = word ^ 0x0A300A300A300A30U;
    if (((((lines & 0xFF7FFF7FFF7FFF7FU) + 0x0076007600760076U) | lines) & 0xFF80FF80FF80FF80U) !=
            0 &&
        ((non_digits(word) & even_bytes) != 0 || (space_bytes(word) & odd_bytes) != odd_bytes))
      break;
    out[0] = static_cast<std::int32_t>(word & 0x0F);
    out[1] = static_cast<std::int32_t>((word >> 16) & 0x0F);
    out[2] = static_cast<std::int32_t>((word >> 32) & 0x0F);
    out[3] = static_cast<std::int32_t>((word >> 48) & 0x0F);
    out += 4;
  }
  return p;
}

// A run from p on, of at most `most` numbers whose spaces lie before `end`,
// into out.
template <int Length, bool Signed>
[[gnu::always_inline]] inline const char* read_run_of(const char* p, const char* end,
                                                      std::int64_t most, std::int32_t*& out) {
  constexpr std::int64_t stride = Length + (Signed ? 1 : 0) + 1;
  if (most > (end - p) / stride) most = (end - p) / stride;
  const char* q = p;
  if constexpr (Length == 1 && !Signed) {
    q = read_digit_words(q, most / 4, out);
    most -= (q - p) / stride;
  }
  return read_one_length<Length, Signed>(q, most, out);
}

}  // namespace detail

// Reads runs of numbers of up to eight digits, each behind one byte of space,
// from `pos` (the start of the data or the end of a number), up to `count`,
// handing each to sink(value). Leaves everything else, from the end of the
// last number taken, to the one-at-a-time reader, and stops at `end`, past
// which it reads no more than short_parse_overread bytes. Returns how many
// numbers (turns, with blocks) the caller should let pass before it calls again: short_run_retry if
// it found no run where the data showed enough to tell, or a run too short
// to pay; else 1.
template <class Sink>
[[gnu::always_inline]] inline std::int64_t read_short_runs(char*& pos, const char* end,
                                                           std::int64_t& count, Sink& sink) {
  constexpr int batch = static_cast<int>(append_batch);
  std::int32_t values[batch];
  std::int32_t* out = values;
  const std::int64_t wanted = count;
  const char* taken = pos;  // where the last number taken ends
  bool short_stop = false;
  while (count > 0) {
    // One space before the number, unless the data starts with it (*end is no space).
    const char* const start = taken + (is_space(static_cast<unsigned char>(*taken)) ? 1 : 0);
    const char* const digits = detail::split_sign(start).digits;
    const int length = std::countr_zero(detail::non_digits(detail::load8(digits))) / 8;
    // Most other numbers fail here, before a run is set up for them.
    if (length == 0 || !is_space(static_cast<unsigned char>(digits[length]))) break;
    const bool sign = digits != start;
    const char* next = start;
    std::int32_t* const before = out;
    const std::int64_t room = values + batch - out;
    const std::int64_t most = count < room ? count : room;
    switch (length + (sign ? 9 : 0)) {
#define RUNNER_UP_RUN_CASE(length)                                    \
  case length:                                                        \
    next = detail::read_run_of<length, false>(start, end, most, out); \
    break;                                                            \
  case length + 9:                                                    \
    next = detail::read_run_of<length, true>(start, end, most, out);  \
    break;
      RUNNER_UP_RUN_CASE(1)
      RUNNER_UP_RUN_CASE(2)
      RUNNER_UP_RUN_CASE(3)
      RUNNER_UP_RUN_CASE(4)
      RUNNER_UP_RUN_CASE(5)
      RUNNER_UP_RUN_CASE(6)
      RUNNER_UP_RUN_CASE(7)
      RUNNER_UP_RUN_CASE(8)
#undef RUNNER_UP_RUN_CASE
      default:
        break;
    }
    if (next == start) break;  // not one number of a run
    taken = next - 1;
    const std::int64_t run = out - before;
    count -= run;
    if (out == values + batch) {
      push_batch(sink, values, batch);
      out = values;
    } else if (run < short_run_least && next + max_run_stride < end) {
      // Lengths or signs that change from number to number: each run would
      // cost more than it saves. Leave them to the one-at-a-time reader.
      short_stop = true;
      break;
    }
  }
  if (out != values) push_batch(sink, values, static_cast<int>(out - values));
  pos += taken - pos;
  // Near the end of the data, a number may only seem not to fit: it may go on
  // in the next bytes. Nothing is judged there.
  const bool judged = end - taken > max_run_stride;
  return short_stop || (count == wanted && judged) ? short_run_retry : 1;
}

}  // namespace runner_up
