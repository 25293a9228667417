// Numbers eight bytes at a time in a plain 64-bit word: runs of numbers of
// up to eight digits that one byte of space parts, one length after another,
// as rating lists and one-digit inputs have them, and numbers of up to ten
// digits of changing lengths between them. Standard C++ only, so every
// kernel's read loop may use it.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "input/parse.h"
#include "kernels/generic/sink.h"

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

// A run that ends with fewer numbers than this gives way to numbers of any
// length for the rest of the batch.
inline constexpr std::int64_t short_run_least = 4;

// How many bytes before the data read_short_runs may read: a reader's
// front padding must hold them.
inline constexpr std::size_t short_runs_reach_back = 9;

// The most bytes that a number of a run and its space take, and one more.
inline constexpr std::ptrdiff_t max_run_stride = 11;

// Which numbers read_short_runs takes between its runs: every number that
// read_numbers takes (the portable kernel), or only those that a sign
// follows, packed text that a kernel's blocks miss (SSE4.1, whose blocks
// read the others faster).
enum class between_runs { every_number, packed_only };

namespace detail {

// Numbers of exactly Length digits, behind a sign if Signed, each followed by
// the Gap bytes of space that follow the first (one, or two as in "\r\n"):
// `stride` bytes apart, so that where each starts is known without reading
// the one before it. Takes at most `most` of them from p on and returns where
// the first that does not fit begins.
template <int Length, bool Signed, int Gap>
[[gnu::always_inline]] inline const char* read_one_length(const char* p, std::int64_t most,
                                                          std::int32_t*& out) {
  static_assert(Gap == 1 || (Gap == 2 && Length <= 6));
  constexpr int stride = Length + (Signed ? 1 : 0) + Gap;
  // Where the word holds the spaces too, one test takes them with the digits:
  // after the xor, digits are 0..9 and the spaces 0, and the sums flag
  // anything else without a carry from byte to byte (as in non_digits).
  constexpr bool space_in_word = Length + Gap <= 8;
  const auto space = static_cast<unsigned char>(p[stride - Gap]);
  const auto second_space = static_cast<unsigned char>(p[stride - 1]);
  constexpr std::uint64_t digit_bytes = (low_bytes(Length) >> 7) * 0xFF;
  constexpr int space_at = 8 * (Length % 8);
  const std::uint64_t spaces = Gap == 2 ? std::uint64_t{second_space} << 8 | space : space;
  const std::uint64_t expected =
      (0x3030303030303030U & digit_bytes) | (space_in_word ? spaces << space_at : 0);
  constexpr std::uint64_t space_adds = Gap == 2 ? 0x7F7F : 0x7F;
  constexpr std::uint64_t adds =
      (0x7676767676767676U & digit_bytes) | (space_in_word ? space_adds << space_at : 0);
  constexpr std::uint64_t tested = low_bytes(Length + (space_in_word ? Gap : 0));
  if (!is_space(space)) return p;
  for (; most > 0; --most, p += stride) {
    std::uint64_t negative = 0;
    if constexpr (Signed) {
      negative = p[0] == '-';
      if ((negative | static_cast<std::uint64_t>(p[0] == '+')) == 0) break;
    }
    const char* const digits = p + (Signed ? 1 : 0);
    const std::uint64_t values = load8(digits) ^ expected;
    const std::uint64_t flagged = (((values & 0x7F7F7F7F7F7F7F7FU) + adds) | values) & tested;
    if (flagged != 0) [[unlikely]] {
      // Another space than the first number's, as at the end of a line of
      // several numbers: the run goes on if only the space differs.
      if ((flagged & low_bytes(Length)) != 0 ||
          !is_space(static_cast<unsigned char>(digits[Length])) ||
          !is_space(static_cast<unsigned char>(digits[Length + Gap - 1])))
        break;
    }
    if constexpr (!space_in_word) {
      if (!is_space(static_cast<unsigned char>(digits[Length]))) break;
    }
    // The digits at the top of the word, zeros (leading zero digits) below.
    const std::uint64_t aligned = values << (8 * (8 - Length));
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
template <int Length, bool Signed, int Gap>
[[gnu::always_inline]] inline const char* read_run_of(const char* p, const char* end,
                                                      std::int64_t most, std::int32_t*& out) {
  constexpr std::int64_t stride = Length + (Signed ? 1 : 0) + Gap;
  if (most > (end - p) / stride) most = (end - p) / stride;
  const char* q = p;
  if constexpr (Length == 1 && !Signed && Gap == 1) {
    q = read_digit_words(q, most / 4, out);
    most -= (q - p) / stride;
  }
  return read_one_length<Length, Signed, Gap>(q, most, out);
}

// For a number of n digits (the index), the masks of the digits' low four
// bits in the ten bytes that end with its last digit: the last eight bytes'
// word, then the first two's. The bytes before its first digit are cleared;
// of a longer number, its last ten are kept, as many as a count of sixteen
// bytes may find, so that only the test of its length keeps it out.
struct ten_place_masks {
  std::array<std::array<std::uint64_t, 2>, 17> masks{};

  constexpr ten_place_masks() {
    for (int n = 1; n <= 16; ++n) {
      for (int place = n < 10 ? 10 - n : 0; place < 10; ++place) {
        const int shift = 8 * (place < 2 ? place : place - 2);
        masks[static_cast<std::size_t>(n)][place < 2 ? 1 : 0] |= std::uint64_t{0x0F} << shift;
      }
    }
  }
};

inline constexpr ten_place_masks ten_place_mask_table;

// Where read_numbers stopped: the end of the last number taken, and the end
// of the values written.
struct numbers_read {
  const char* taken;
  std::int32_t* out;
};

// What the first byte of a number adds to the count of the bytes up to its
// first non-digit after it, for the count of its digits: nothing for a digit,
// -1 for a sign, and more than the longest number for anything else; and
// whether it is a minus.

struct lead_class {
  std::int8_t digits;
  std::uint8_t negative;
};

struct lead_class_table {
  std::array<lead_class, 256> of{};

  constexpr lead_class_table() {
    for (int c = 0; c < 256; ++c) {
      const bool sign = is_sign(static_cast<unsigned char>(c));
      of[static_cast<std::size_t>(c)] = {
          static_cast<std::int8_t>(is_digit(static_cast<unsigned char>(c)) ? 0
                                   : sign                                  ? -1
                                                                           : 64),
          static_cast<std::uint8_t>(c == '-' ? 1 : 0)};
    }
  }
};

inline constexpr lead_class_table lead_classes;

// Which line ends read_numbers steps over at once after a number: one byte
// of space (others it skips as it finds them), or also "\r\n", for text
// written with those, which would take the way for other spaces at every
// number, at the cost of a test of two bytes.
enum class line_ends { any, crlf };

inline constexpr std::uint16_t crlf_bytes =
    std::bit_cast<std::uint16_t>(std::array<char, 2>{'\r', '\n'});

// Numbers of one to ten digits behind an optional sign, in any order of
// lengths, with any spaces (or a sign) between them: each one's end is found
// from the two words at its start, and its digits are converted from the
// words that end there, without a branch on its length, so that no number
// waits for more than its start. Takes at most `most` of them from `taken`
// (the start of the data or the end of a number) on, and stops early at a
// number that the one-at-a-time reader must take: no digit, more than ten
// digits, out of range, or digits that reach `end`. Out of line, so that its
// loop has the registers to itself, and on a cache line's start, so that its
// loop's place does not move with the code around it (int32 text took 1.05x
// the time, at the same instructions, when it moved). With GCC 12 its loop
// starts 17 bytes into the line (21 with -fcf-protection's endbr64); 4 bytes
// later, or a shorter start, int32 text took 1.06x the time, so an edit here
// needs timing (bench/runs/2027-01-04-placement.md). Reads from
// short_runs_reach_back bytes before a number to sixteen after its start.
template <between_runs Between, line_ends LineEnds>
[[gnu::noinline, gnu::aligned(64)]] inline numbers_read read_numbers(const char* taken,
                                                                     const char* end,
                                                                     std::int64_t most,
                                                                     std::int32_t* out) {
  const char* p = taken;
  while (most > 0) {
    const std::uint64_t first = load8(p);
    const std::uint64_t second = load8(p + 8);
    const lead_class lead = lead_classes.of[first & 0xFF];
    // Where the first byte after the first is no digit: the end, behind a
    // sign or a digit, that the first byte must be.
    const std::uint64_t after_first = non_digits(first) & ~std::uint64_t{0x80};
    const int length = after_first != 0 ? std::countr_zero(after_first) / 8
                                        : 8 + std::countr_zero(non_digits(second)) / 8;
    const int digits = length + lead.digits;
    const std::uint64_t negative = lead.negative;
    const char* const number_end = p + length;
    if (static_cast<unsigned>(digits - 1) >= 10 || number_end >= end) [[unlikely]] {
      // Space before a number, other than the one byte after the last: skip
      // it (*end is no space).
      if (!is_space(static_cast<unsigned char>(*p))) break;
      while (is_space(static_cast<unsigned char>(*p)))
        ++p;
      continue;
    }
    // Space after the number, as most text has, or a sign, as packed text
    // has; the next turn stops at anything else.
    const bool spaced = is_space(static_cast<unsigned char>(*number_end));
    if constexpr (Between == between_runs::packed_only) {
      if (spaced) break;
    }
    const auto& masks = ten_place_mask_table.masks[static_cast<std::size_t>(digits)];
    const std::uint64_t last_eight = load8(number_end - 8) & masks[0];
    const std::uint64_t first_two = load8(number_end - 10) & masks[1];
    const std::uint64_t magnitude = two_digits(first_two) * halves_scale + eight_digits(last_eight);
    if (!apply_sign(magnitude, negative, *out)) break;
    ++out;
    --most;
    taken = number_end;
    p = number_end;
    if constexpr (Between == between_runs::every_number) {
      if constexpr (LineEnds == line_ends::crlf) {
        // One byte of space, or the two of a line end "\r\n"; the next turn
        // skips any other.
        std::uint16_t two_bytes = 0;
        std::memcpy(&two_bytes, number_end, sizeof two_bytes);
        p += (spaced ? 1 : 0) + (two_bytes == crlf_bytes ? 1 : 0);
      } else if (spaced) {
        ++p;
      }
    }
  }
  return {taken, out};
}

// The numbers of any length from `taken` on (read_numbers), with the line
// ends that the text after the last one shows: after a "\r\n", those.
template <between_runs Between>
[[gnu::always_inline]] inline numbers_read read_any_lengths(const char* taken, const char* end,
                                                            std::int64_t most, std::int32_t* out) {
  const bool crlf = Between == between_runs::every_number && taken[0] == '\r' && taken[1] == '\n';
  return crlf ? read_numbers<Between, line_ends::crlf>(taken, end, most, out)
              : read_numbers<Between, line_ends::any>(taken, end, most, out);
}

// A run of numbers of the length, sign and space (one byte, or two as in
// "\r\n") of the first after `taken` (the start of the data or the end of a
// number), up to `most` of them, into out; `taken` moves to the end of the
// last one.
[[gnu::always_inline]] inline void read_run(const char*& taken, const char* end, std::int64_t most,
                                            std::int32_t*& out) {
  // The space before the number, one byte or two ("\r\n"), unless the data
  // starts with the number (*end is no space).
  const int gap_before = is_space(static_cast<unsigned char>(taken[0]))
                             ? 1 + (is_space(static_cast<unsigned char>(taken[1])) ? 1 : 0)
                             : 0;
  const char* const start = taken + gap_before;
  const char* const digits = split_sign(start).digits;
  const int length = std::countr_zero(non_digits(load8(digits))) / 8;
  const bool sign = digits != start;
  const char* next = start;
  int gap = 1;
  // Most other numbers fail the test of the space, before a run is set up for them.
  if (length != 0 && is_space(static_cast<unsigned char>(digits[length]))) {
    // Runs of two bytes of space take numbers of up to six digits, so that
    // the word holds their spaces too.
    if (length <= 6 && is_space(static_cast<unsigned char>(digits[length + 1]))) gap = 2;
    // One case for each length, sign and gap.
    constexpr auto run_case = [](int digits_length, bool signed_run, int space_bytes) {
      return digits_length + (signed_run ? 9 : 0) + (space_bytes == 2 ? 18 : 0);
    };
    switch (run_case(length, sign, gap)) {
#define RUNNER_UP_RUN_CASE(length, gap)                            \
  case run_case(length, false, gap):                               \
    next = read_run_of<length, false, gap>(start, end, most, out); \
    break;                                                         \
  case run_case(length, true, gap):                                \
    next = read_run_of<length, true, gap>(start, end, most, out);  \
    break;
      RUNNER_UP_RUN_CASE(1, 1)
      RUNNER_UP_RUN_CASE(2, 1)
      RUNNER_UP_RUN_CASE(3, 1)
      RUNNER_UP_RUN_CASE(4, 1)
      RUNNER_UP_RUN_CASE(5, 1)
      RUNNER_UP_RUN_CASE(6, 1)
      RUNNER_UP_RUN_CASE(7, 1)
      RUNNER_UP_RUN_CASE(8, 1)
      RUNNER_UP_RUN_CASE(1, 2)
      RUNNER_UP_RUN_CASE(2, 2)
      RUNNER_UP_RUN_CASE(3, 2)
      RUNNER_UP_RUN_CASE(4, 2)
      RUNNER_UP_RUN_CASE(5, 2)
      RUNNER_UP_RUN_CASE(6, 2)
#undef RUNNER_UP_RUN_CASE
      default:
        break;
    }
  }
  if (next != start) taken = next - gap;
}

}  // namespace detail

// Reads numbers from `pos` (the start of the data or the end of a number), up
// to `count`, handing each to sink(value): runs of numbers of up to eight
// digits, each behind one byte of space, by the run, and between runs, or
// where runs are too short to pay, numbers of up to ten digits one after
// another (detail::read_numbers; those of `Between`). Leaves everything
// else, from the end of the last number taken, to the one-at-a-time reader,
// and stops at `end`, past which it reads no more than short_parse_overread
// bytes; it may read short_runs_reach_back bytes before `pos`. Returns how
// many numbers (turns, with blocks) the caller should let pass before it
// calls again: short_run_retry if it took none, or only a run too short to
// pay, where the data showed enough to tell; else 1.
template <between_runs Between, class Sink>
[[gnu::always_inline]] inline std::int64_t read_short_runs(char*& pos, const char* end,
                                                           std::int64_t& count, Sink& sink) {
  constexpr int batch = static_cast<int>(append_batch);
  std::int32_t values[batch];
  std::int32_t* out = values;
  const std::int64_t wanted = count;
  const char* taken = pos;  // where the last number taken ends
  // Whether the last two looks found no run or ones too short to pay: then
  // numbers of any length fill the batch, and the next batch looks for a run
  // again. One short look alone is often a line's last number before a run
  // (a second space after it), or a run that the batch's end cut.
  bool any_length = false;
  // The numbers of the last run, or of the last looks in a row that found
  // runs too short to pay; at first as if a run had paid.
  std::int64_t run = short_run_least;
  bool short_stop = false;
  while (count > 0) {
    std::int32_t* const before = out;
    const std::int64_t room = values + batch - out;
    const std::int64_t most = count < room ? count : room;
    if (any_length) {
      const detail::numbers_read read = detail::read_any_lengths<Between>(taken, end, most, out);
      taken = read.taken;
      out = read.out;
      count -= out - before;
      if (out - before < most) {
        // Runs too short to pay, and nothing after them: as if nothing were found.
        short_stop = out == before && run > 0 && run < short_run_least;
        break;
      }
      any_length = false;
    } else {
      detail::read_run(taken, end, most, out);
      const bool short_before = run < short_run_least;
      const std::int64_t found = out - before;
      count -= found;
      run = (short_before ? run : 0) + found;
      // Lengths or signs that change from number to number: each run would
      // cost more than it saves.
      any_length = found < short_run_least && short_before;
    }
    if (out == values + batch) {
      push_batch(sink, values, batch);
      out = values;
    }
  }
  if (out != values) push_batch(sink, values, static_cast<int>(out - values));
  pos += taken - pos;
  // Near the end of the data, a number may only seem not to fit: it may go on
  // in the next bytes. Nothing is judged there.
  const bool judged = end - taken > max_run_stride;
  return (short_stop || count == wanted) && judged ? short_run_retry : 1;
}

}  // namespace runner_up
