// Joining decimal digits into values, one step at a time: two neighbouring
// pieces of k digits make one of 2k, the first (at the lower address) times
// 10^k plus the second. One set of weights for 64-bit words (SWAR) and SIMD
// lanes alike, so that every converter of the house says the same steps.
#pragma once

#include <cstdint>

namespace runner_up::detail {

// 10^k for each step's pieces: digits to pairs, pairs to fours, fours to
// eights, and eights to the sixteen digits of two halves.
inline constexpr std::uint64_t pair_scale = 10;
inline constexpr std::uint64_t four_scale = 100;
inline constexpr std::uint64_t eight_scale = 10000;
inline constexpr std::uint64_t halves_scale = 100000000;

// A SIMD multiply-add's weights for lanes of two `bits`-bit pieces, the first
// in the low half: the scale there, 1 in the high half (pmaddubsw over bytes,
// pmaddwd over words).
[[nodiscard]] constexpr std::uint64_t lane_weights(std::uint64_t scale, int bits) noexcept {
  return scale | std::uint64_t{1} << bits;
}

// A word's multiplier for the same step: each piece times it puts first *
// scale + second in the lane's high piece, as the first lies in the low bits.
[[nodiscard]] constexpr std::uint64_t word_multiplier(std::uint64_t scale, int bits) noexcept {
  return scale << bits | 1;
}

inline constexpr auto pair_weights = static_cast<std::int16_t>(lane_weights(pair_scale, 8));
inline constexpr auto four_weights = static_cast<std::int32_t>(lane_weights(four_scale, 16));
// pmaddwd again, after the fours are packed back to words.
inline constexpr auto eight_weights = static_cast<std::int32_t>(lane_weights(eight_scale, 16));

// The value of two digit values 0..9, the first in the low byte; the bytes
// above them do not count.
[[nodiscard]] constexpr std::uint64_t two_digits(std::uint64_t x) noexcept {
  return (x * word_multiplier(pair_scale, 8)) >> 8 & 0xFF;
}

// The value of eight digit values 0..9, the first in the low byte: three
// steps combine pairs, then fours, then the two halves, each in place.
[[nodiscard]] constexpr std::uint64_t eight_digits(std::uint64_t x) noexcept {
  x = (x * word_multiplier(pair_scale, 8)) >> 8 & 0x00FF00FF00FF00FFU;
  x = (x * word_multiplier(four_scale, 16)) >> 16 & 0x0000FFFF0000FFFFU;
  return (x * word_multiplier(eight_scale, 32)) >> 32;
}

// The value of four digit values 0..9, the first in the low byte. In the
// form of eight_digits, one-digit runs with "\r\n" took 1.21x the
// instructions (ratings 0.89x).
[[nodiscard]] constexpr std::uint32_t four_digits(std::uint32_t x) noexcept {
  x = (x * static_cast<std::uint32_t>(pair_scale) + (x >> 8)) & 0x00FF00FFU;
  return (x * static_cast<std::uint32_t>(four_scale) + (x >> 16)) & 0xFFFFU;
}

}  // namespace runner_up::detail
