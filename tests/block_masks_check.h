// block_masks held against a reading of the same bytes one at a time, for
// the unit tests and for the replay program that the cross builds run.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "kernels/generic/block_masks.h"

namespace runner_up::testing {

// A block and the sixteen bytes after it.
inline constexpr std::size_t masked_bytes = 80;

// What a block says, read byte by byte: each quantity as its definition
// puts it, without a mask formula. A number is an optional sign and digits,
// and ends at the first byte that is not a digit.
struct block_reading {
  std::uint64_t starts = 0;
  std::uint64_t from_first = 0;
  std::uint64_t ends = 0;
  bool only_numbers = true;
  bool runs_on = false;
  int rest = 16;
  bool next_fits = true;
  int count = 0;
  int last_end = 0;  // when count > 0
  bool one_digit_each = true;
  // Every number four digits without a sign, one space after each and no
  // other space from the first on (when count > 0).
  bool four_digits_apart = true;
  // Every number a sign and one digit, packed, from the first or second byte
  // (which a space or a digit of the number before may precede).
  bool one_signed_digit_each = true;
  std::uint64_t last_space_bit = 0;
  // Whether the next block's first byte, if no space, starts a number.
  std::uint64_t next_after_end = 0;
};

inline bool space_at(std::string_view b, std::size_t i) {
  const char c = b[i];
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool digit_at(std::string_view b, std::size_t i) {
  return b[i] >= '0' && b[i] <= '9';
}
inline bool sign_at(std::string_view b, std::size_t i) {
  return b[i] == '+' || b[i] == '-';
}

// after_end: whether the block's first byte, if no space, starts a number.
inline block_reading read_block(std::string_view b, bool after_end) {
  block_reading r;
  const auto bit = [](std::size_t i) { return std::uint64_t{1} << i; };
  const auto starts_at = [&](std::size_t i) {
    if (space_at(b, i)) return false;
    if (i == 0) return after_end;
    return space_at(b, i - 1) || (digit_at(b, i - 1) && !digit_at(b, i));
  };
  std::size_t first = 64;
  std::size_t last = 64;
  for (std::size_t i = 0; i < 64; ++i) {
    if (!starts_at(i)) continue;
    r.starts |= bit(i);
    if (first == 64) first = i;
    last = i;
    ++r.count;
    if (!digit_at(b, i) || digit_at(b, i + 1)) r.one_digit_each = false;
    if (sign_at(b, i) && !digit_at(b, i + 1)) (i < 63 ? r.only_numbers : r.next_fits) = false;
    for (std::size_t k = 0; k < 4; ++k) {
      if (!digit_at(b, i + k)) r.four_digits_apart = false;
    }
    if (i + 4 < 64 ? !space_at(b, i + 4) : digit_at(b, i + 4)) r.four_digits_apart = false;
    if (!sign_at(b, i) || !digit_at(b, i + 1) || digit_at(b, i + 2)) {
      r.one_signed_digit_each = false;
    }
  }
  for (std::size_t i = 0; i < 64; ++i) {
    // A sign every other byte from the first or the second, and nothing else starts.
    if (starts_at(i) != (i >= first && (i - first) % 2 == 0)) r.one_signed_digit_each = false;
  }
  if (first > 1) r.one_signed_digit_each = false;
  for (std::size_t i = first; i < 64; ++i) {
    r.from_first |= bit(i);
    if (!space_at(b, i) && !digit_at(b, i) && !(sign_at(b, i) && starts_at(i))) {
      r.only_numbers = false;
    }
    if (i > first && !digit_at(b, i) && digit_at(b, i - 1)) r.ends |= bit(i);
    if (space_at(b, i) && (i < 4 || !starts_at(i - 4))) r.four_digits_apart = false;
  }
  r.runs_on = !space_at(b, 63);
  r.last_space_bit = space_at(b, 63) ? 1 : 0;
  r.next_after_end = space_at(b, 63) || (digit_at(b, 63) && !digit_at(b, 64)) ? 1 : 0;
  for (std::size_t j = 0; j < 16; ++j) {
    if (!digit_at(b, 64 + j)) {
      r.rest = static_cast<int>(j);
      break;
    }
  }
  if (r.runs_on && r.rest > 15) r.next_fits = false;
  if (last < 64) {
    std::size_t end = last + (sign_at(b, last) ? 1 : 0);
    while (end < masked_bytes && digit_at(b, end))
      ++end;
    r.last_end = static_cast<int>(end);
  }
  return r;
}

// The masks that a kernel's compares give for the same bytes.
inline std::uint64_t mask_of(std::string_view b, std::size_t from, std::size_t length,
                             bool (*test)(std::string_view, std::size_t)) {
  std::uint64_t mask = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (test(b, from + i)) mask |= std::uint64_t{1} << i;
  }
  return mask;
}

inline std::string compare_block(std::string_view b, bool after_end, std::uint64_t high);

inline bool same_shape(const block_shape& a, const block_shape& b) {
  return a.kind == b.kind && (a.kind != block_kind::plain ||
                              (a.runs_on == b.runs_on && a.rest == b.rest && a.ends == b.ends &&
                               a.last_end == b.last_end && a.after_end == b.after_end));
}

// block_masks over the 80 bytes at `b`: empty if every quantity is as
// read_block reads it, else the first that is not.
inline std::string compare_block(std::string_view b, bool after_end) {
  // Bits above the sixteen bytes must not count: with them all clear and
  // all set, the answers are the same.
  for (const std::uint64_t high : {std::uint64_t{0}, ~std::uint64_t{0xFFFF}}) {
    std::string failure = compare_block(b, after_end, high);
    if (!failure.empty()) return failure;
  }
  return {};
}

// The same with the bits above the sixteen bytes of the next masks set as in `high`.
inline std::string compare_block(std::string_view b, bool after_end, std::uint64_t high) {
  const block_reading want = read_block(b, after_end);
  const std::uint64_t digits = mask_of(b, 0, 64, digit_at);
  const block_masks m(mask_of(b, 0, 64, space_at), digits, after_end ? 1 : 0);
  const std::uint64_t signs = mask_of(b, 0, 64, sign_at) & m.starts;
  const auto next_digits = static_cast<std::uint32_t>(mask_of(b, 64, 16, digit_at) | high);
  const int rest = block_masks::rest(next_digits);
  const bool runs_on = m.runs_on();
  const bool next_fits = !block_masks::last_sign_alone(signs, next_digits) &&
                         !block_masks::run_on_breaks(runs_on, rest);
  // What the kernels go on to take only from a block that passes both checks.
  const bool plain = m.only_numbers(signs) && next_fits;
  const std::uint64_t ends = m.ends();
  const char* wrong = nullptr;
  if (m.starts != want.starts)
    wrong = "starts";
  else if (m.from_first() != want.from_first)
    wrong = "from_first";
  else if (m.only_numbers(signs) != want.only_numbers)
    wrong = "only_numbers";
  else if (runs_on != want.runs_on)
    wrong = "runs_on";
  else if (rest != want.rest)
    wrong = "rest";
  else if (next_fits != want.next_fits)
    wrong = "next_fits";
  else if (ends != want.ends)
    wrong = "ends";
  else if (m.last_space_bit() != want.last_space_bit)
    wrong = "last_space_bit";
  else if (plain && m.next_after_end(next_digits) != want.next_after_end)
    wrong = "next_after_end";
  else if (plain && m.one_digit_each(signs, ends, runs_on, rest) != want.one_digit_each) {
    wrong = "one_digit_each";
  } else if (want.count > 0 &&
             (plain && m.four_digits_apart(signs, ends, runs_on, rest)) != want.four_digits_apart) {
    // As the kernels take it: with the checks that come before it.
    wrong = "four_digits_apart";
  } else if (want.count > 0 &&
             (plain && m.one_signed_digit_each(signs, rest)) != want.one_signed_digit_each) {
    wrong = "one_signed_digit_each";
  } else if (want.count == 0) {
    const block_numbers none = m.none();
    if (none.count != 0 || none.ends != 0 || none.last_end != 0 ||
        none.after_end != want.last_space_bit) {
      wrong = "none";
    }
  } else if (std::popcount(m.starts) != want.count) {
    wrong = "count";
  } else if (plain && m.last_end(ends, rest) != want.last_end) {
    wrong = "last_end";
  } else if (const block_shape shape = m.classify(signs, next_digits);
             (shape.kind == block_kind::plain) != (want.only_numbers && want.next_fits)) {
    wrong = "classify";
  } else if (shape.kind == block_kind::plain &&
             (shape.runs_on != want.runs_on || shape.rest != want.rest || shape.ends != want.ends ||
              shape.last_end != want.last_end || shape.after_end != want.next_after_end)) {
    wrong = "classify's shape";
  } else if ((digits | m.spaces) == ~std::uint64_t{0} &&
             !same_shape(m.classify_digits_and_spaces(next_digits), shape)) {
    // What the kernels' copy for blocks of nothing but digits and spaces takes.
    wrong = "classify_digits_and_spaces";
  }
  if (wrong == nullptr) return {};
  return std::string(wrong) + " differs for \"" + std::string(b) +
         (after_end ? "\" after the end of a number" : "\" inside a number");
}

// Random blocks of what matters to the masks (spaces, digits, signs, other
// bytes), in mixes that reach every outcome: plain numbers of every length,
// lone digits, numbers packed with their signs, and noise. Empty if all
// agree, else the first that does not.
inline std::string compare_random_blocks(std::uint32_t seed, int blocks) {
  std::mt19937 rng(seed);
  const auto below = [&rng](std::uint32_t n) { return static_cast<std::size_t>(rng() % n); };
  static constexpr std::string_view noise = "  \n\t\r\v\f0123456789+-x";
  for (int trial = 0; trial < blocks; ++trial) {
    std::string text;
    const std::size_t style = below(7);
    while (text.size() < masked_bytes + 32) {
      if (style >= 5) {
        // Packed: a sign before every number, mostly one digit; mixed: a
        // sign on some, a space between some, and a number without a sign
        // after each space. Now and then something else.
        const bool spaced = style == 6 && below(3) == 0;
        if (style == 5 || !spaced || below(2) == 0) text += "+-"[below(2)];
        const std::size_t digits = below(4) == 0 ? 1 + below(12) : 1;
        for (std::size_t i = 0; i < digits; ++i)
          text += static_cast<char>('0' + below(10));
        if (spaced) text += ' ';
        if (below(60) == 0) text += noise[below(noise.size())];
        continue;
      }
      if (style == 4) {
        // Four-digit ratings one a line, now and then another length, a sign
        // or a second space.
        if (below(30) == 0) text += "+-"[below(2)];
        const std::size_t digits = below(30) == 0 ? 3 + 2 * below(2) : 4;
        for (std::size_t i = 0; i < digits; ++i)
          text += static_cast<char>('0' + below(10));
        text += below(30) == 0 ? "\n " : "\n";
        continue;
      }
      if (style == 0) {
        text += noise[below(noise.size())];
        continue;
      }
      if (style == 1 && below(4) == 0) text += "+-"[below(2)];
      const std::size_t digits = style == 2 ? 1 : 1 + below(style == 1 ? 18 : 4);
      for (std::size_t i = 0; i < digits; ++i)
        text += static_cast<char>('0' + below(10));
      // Now and then something that is not plain.
      if (below(40) == 0) text += noise[below(noise.size())];
      text += style == 3 ? std::string(below(24), ' ') : std::string(1 + below(2), ' ');
      if (style == 3) text += '\n';
    }
    const std::string failure =
        compare_block(std::string_view(text).substr(below(32), masked_bytes), below(2) == 0);
    if (!failure.empty()) return failure;
  }
  return {};
}

}  // namespace runner_up::testing
