// What the masks of a 64-byte block say about the numbers in it, bit i for
// byte i. The SIMD kernels find the masks with their own compares; from
// there on the logic is the same for all of them, written once in portable
// code so that every build, not only x86-64, tests it.
#pragma once

#include <bit>
#include <cstdint>

#include "kernels/kernel.h"

namespace runner_up {

// Whether a whole-block kernel may take a block at once (plain), or must
// leave it to be read number by number (not plain: read_singly).
enum class block_kind : bool { read_singly, plain };

// What block_masks::classify finds in a block: whether it is plain, and
// where the numbers of a plain one end.
struct block_shape {
  block_kind kind = block_kind::read_singly;
  bool runs_on = false;         // the last number goes on into the next block
  int rest = 0;                 // how many of its digits lie there
  std::uint64_t ends = 0;       // see block_masks::ends
  int last_end = 0;             // see block_masks::last_end
  std::uint64_t after_end = 0;  // the next block's after_end
};

// The masks that the functions take besides the block's spaces and digits:
// signs, the block's '+' and '-' that start a number (signs & starts);
// next_digits, those of the sixteen bytes after the block (only their low 16
// bits count). A number is an optional sign and digits, and ends at the first
// byte that is not a digit: at a space, or at the sign of the next one in
// packed text (+3-5). Two checks say what breaks a block, and one_digit_each
// takes runs_on as an argument: in those forms GCC inlines them into the AVX2
// loop to the instructions that the bare expressions gave (see
// doc/performance.md, the decision on the shared block_masks.h).
struct block_masks {
  std::uint64_t spaces;
  std::uint64_t digits;
  // The bytes that start a number: not spaces, after a space, or not digits
  // after a digit.
  std::uint64_t starts;

  // after_end: 1 if a byte at the block's start that is no space starts a
  // number (the byte before it is a space or ends a number). With digits all
  // set, the starts are those after spaces alone, for readers that take only
  // numbers that a space ends.
  constexpr block_masks(std::uint64_t spaces_here, std::uint64_t digits_here,
                        std::uint64_t after_end) noexcept
      : block_masks(spaces_here, digits_here, after_end, ~(spaces_here | digits_here)) {}

  // The same, given the bytes that are neither spaces nor digits: a kernel
  // that knows there are none saves their part.
  constexpr block_masks(std::uint64_t spaces_here, std::uint64_t digits_here,
                        std::uint64_t after_end, std::uint64_t others) noexcept
      : spaces(spaces_here),
        digits(digits_here),
        starts((~spaces_here & (spaces_here << 1 | after_end)) | (others & digits_here << 1)) {}

  // after_end for the block after this one, where a number that runs on
  // into it is known to end at a space.
  [[nodiscard]] constexpr std::uint64_t last_space_bit() const noexcept { return spaces >> 63; }

  // after_end for the block after this one, in general: its first byte, if
  // no digit, ends a number whose last digit ends this block.
  [[nodiscard]] constexpr std::uint64_t next_after_end(std::uint32_t next_digits) const noexcept {
    return (spaces >> 63) | (~next_digits & 1);
  }

  // What parse_block finds in a block where no number starts.
  [[nodiscard]] constexpr block_numbers none() const noexcept {
    return {0, 0, 0, last_space_bit()};
  }

  // The bytes from the first start on: before it lies the end of a number
  // that an earlier block began.
  [[nodiscard]] constexpr std::uint64_t from_first() const noexcept {
    return ~((starts & (0 - starts)) - 1);
  }

  // From the first start on, whatever is not a space is a digit or a sign
  // that starts a number, and a digit follows each sign inside the block.
  [[nodiscard]] constexpr bool only_numbers(std::uint64_t signs) const noexcept {
    return (~spaces & ~digits & ~signs & from_first()) == 0 && ((signs << 1) & ~digits) == 0;
  }

  // A sign in the block's last byte, without a digit after it.
  [[nodiscard]] static constexpr bool last_sign_alone(std::uint64_t signs,
                                                      std::uint32_t next_digits) noexcept {
    return (signs >> 63) != 0 && (next_digits & 1) == 0;
  }

  // Whether the last number goes on into the next block.
  [[nodiscard]] constexpr bool runs_on() const noexcept { return (spaces >> 63) == 0; }

  // How far into the next block a number that runs on goes: to the first
  // byte there that is no digit, 16 if there is none in its first sixteen.
  [[nodiscard]] static constexpr int rest(std::uint32_t next_digits) noexcept {
    return std::countr_zero(~next_digits | 0x10000U);
  }

  // A number that runs on more than fifteen bytes into the next block.
  [[nodiscard]] static constexpr bool run_on_breaks(bool runs_on, int rest) noexcept {
    return runs_on && rest > 15;
  }

  // The bytes that end a number that starts in the block: no digit, after a
  // digit, past the first start (which may end a number of the block before).
  [[nodiscard]] constexpr std::uint64_t ends() const noexcept {
    return ~digits & (digits << 1) & (from_first() << 1);
  }

  // The offset of the byte after the last number, past the block for one
  // that runs on.
  [[nodiscard]] constexpr int last_end(std::uint64_t ends, int rest) const noexcept {
    return runs_on() ? 64 + rest : 63 - std::countl_zero(ends);
  }

  // The one look at a block's numbers that every whole-block kernel takes
  // before it converts them: not plain where a byte from the first start on
  // is none of a number's, a sign has no digit after it, or the last number
  // runs on more than fifteen bytes; else where they end. next_digits as
  // for rest.
  [[nodiscard]] constexpr block_shape classify(std::uint64_t signs,
                                               std::uint32_t next_digits) const noexcept {
    if (!only_numbers(signs) || last_sign_alone(signs, next_digits))
      return {block_kind::read_singly};
    return classify_digits_and_spaces(next_digits);
  }

  // classify for a block of nothing but digits and spaces, which has no
  // signs and no other bytes to look at.
  [[nodiscard]] constexpr block_shape classify_digits_and_spaces(
      std::uint32_t next_digits) const noexcept {
    const bool on = runs_on();
    const int rest_here = rest(next_digits);
    if (run_on_breaks(on, rest_here)) return {block_kind::read_singly};
    const std::uint64_t ends_here = ends();
    return {block_kind::plain,          on, rest_here, ends_here, last_end(ends_here, rest_here),
            next_after_end(next_digits)};
  }

  // Every number is four digits without a sign and one space follows each
  // in the block, so that they start five bytes apart: the shape of rating
  // lists.
  [[nodiscard]] constexpr bool four_digits_apart(std::uint64_t signs, std::uint64_t ends,
                                                 bool runs_on, int rest) const noexcept {
    return signs == 0 && ends == starts << 4 && (spaces & from_first()) == ends &&
           (!runs_on || rest == 3 - std::countl_zero(starts));
  }

  // Every number is a single digit without a sign: the block's short way.
  [[nodiscard]] constexpr bool one_digit_each(std::uint64_t signs, std::uint64_t ends, bool runs_on,
                                              int rest) const noexcept {
    return signs == 0 && ends == starts << 1 && (!runs_on || rest == 0);
  }

  // Every number is a sign and one digit, packed from the block's first or
  // second byte on: +3-5+7, a sign every other byte.
  [[nodiscard]] constexpr bool one_signed_digit_each(std::uint64_t signs, int rest) const noexcept {
    constexpr std::uint64_t even = 0x5555555555555555U;
    return signs == starts && (starts == even || starts == ~even) &&
           rest == static_cast<int>(starts >> 63);
  }
};

}  // namespace runner_up
