// Decimal signed 32-bit integers, as the C locale's formatted extraction reads them.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "input/digits.h"

namespace runner_up {

// The six C-locale space characters: space, \t, \n, \v, \f, \r.
[[nodiscard]] constexpr bool is_space(unsigned char c) noexcept {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

[[nodiscard]] constexpr bool is_digit(unsigned char c) noexcept {
  return static_cast<unsigned char>(c - '0') < 10;
}

// The bytes that may start a number before its digits.
[[nodiscard]] constexpr bool is_sign(unsigned char c) noexcept {
  return c == '+' || c == '-';
}

struct parse_result {
  const char* ptr;
  std::errc ec;
};

// Parses an optional '+' or '-' and one or more decimal digits (any number of
// them leading zeros) at the start of [first, last), reading nothing outside it.
// - Success: ec is std::errc{}, ptr points past the last digit, value is set.
// - No digit: std::errc::invalid_argument, ptr == first, value untouched.
// - Outside the int32 range: std::errc::result_out_of_range, ptr points past
//   the digits read, value untouched. More digits could only make the
//   magnitude larger, so this holds for any longer number as well.
parse_result parse_int32(const char* first, const char* last, std::int32_t& value) noexcept;

// How many bytes from `first` parse_short_int32 may read, whatever `last` is:
// the padding that a buffer needs behind its data.
inline constexpr std::size_t short_parse_overread = 17;

namespace detail {

[[nodiscard]] inline std::uint64_t load8(const char* p) noexcept {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;  // the byte at p in the low bits
}

// Bit 7 of each byte that is not an ASCII digit; the others clear. Digits are
// 0..9 after the xor; adding 0x76 to the low seven bits sets bit 7 from 10 up
// without a carry into the next byte, and bytes from 0x80 keep their own bit 7.
[[nodiscard]] constexpr std::uint64_t non_digits(std::uint64_t word) noexcept {
  const std::uint64_t x = word ^ 0x3030303030303030U;
  return (((x & 0x7F7F7F7F7F7F7F7FU) + 0x7676767676767676U) | x) & 0x8080808080808080U;
}

// Bit 7 of each byte that is one of the six spaces; the others clear. On the
// low seven bits: a blank is the one that the xor turns to zero, and the
// others lie from \t up to below 14; bytes from 0x80 are none of them.
[[nodiscard]] constexpr std::uint64_t space_bytes(std::uint64_t word) noexcept {
  constexpr std::uint64_t high = 0x8080808080808080U;
  const std::uint64_t low = word & 0x7F7F7F7F7F7F7F7FU;
  const std::uint64_t blank = ~((low ^ 0x2020202020202020U) + 0x7F7F7F7F7F7F7F7FU);
  const std::uint64_t from_tab = low + 0x7777777777777777U;
  const std::uint64_t from_14 = low + 0x7272727272727272U;
  return (blank | (from_tab & ~from_14)) & ~word & high;
}

// An optional sign at `first`: where the digits start, and 1 for a minus.
struct signed_start {
  const char* digits;
  std::uint64_t negative;
};

[[nodiscard]] inline signed_start split_sign(const char* first) noexcept {
  const std::uint64_t negative = *first == '-';
  return {first + (negative | static_cast<std::uint64_t>(*first == '+')), negative};
}

// One unsigned comparison for 1..10 digits, and the byte after them inside
// the data, so that it is known where the number ends.
[[nodiscard]] inline bool plain_length(int length, const char* digits, const char* last) noexcept {
  return static_cast<unsigned>(length - 1) < 10 && digits + length < last;
}

// Sets value to the signed magnitude, unless that is out of range.
[[nodiscard]] inline bool apply_sign(std::uint64_t magnitude, std::uint64_t negative,
                                     std::int32_t& value) noexcept {
  if (magnitude > 2147483647U + negative) return false;
  // Two's complement negation without a branch: flip the bits and add one.
  value = static_cast<std::int32_t>(
      static_cast<std::uint32_t>((magnitude ^ (0 - negative)) + negative));
  return true;
}

}  // namespace detail

namespace detail {

// parse_short_int32 after its sign, with room for up to fifteen digits: one
// to MaxDigits digits at `digits`, ending before `last`, and their end, else
// nullptr. Reads sixteen bytes from `digits`. A copy of its body, so that the
// kernels that do not use it (AVX-512, which cannot be measured here) keep
// parse_short_int32's code as it was.
template <int MaxDigits>
[[nodiscard]] inline const char* parse_short_digits(const char* digits, const char* last,
                                                    std::uint64_t negative,
                                                    std::int32_t& value) noexcept {
  static_assert(MaxDigits >= 1 && MaxDigits <= 15);
  __extension__ using u128 = unsigned __int128;
  const std::uint64_t low = load8(digits);
  const std::uint64_t high = load8(digits + 8);
  // Selects rather than branches: digit counts vary from number to number.
  const int low_length = std::countr_zero(non_digits(low)) / 8;
  const int high_length = std::countr_zero(non_digits(high)) / 8;
  const int length = low_length < 8 ? low_length : 8 + high_length;
  if (static_cast<unsigned>(length - 1) >= MaxDigits || digits + length >= last) return nullptr;

  // Move the digits to the top of sixteen bytes: the bytes after them fall
  // out and zeros (leading zero digits) come in. The low eight bytes are then
  // the top eight digits of a sixteen-digit number.
  const u128 values =
      (u128{high} << 64 | low) ^ ((u128{0x3030303030303030U} << 64) | 0x3030303030303030U);
  const u128 aligned = values << (8 * (16 - length));
  const std::uint64_t magnitude = eight_digits(static_cast<std::uint64_t>(aligned)) * halves_scale +
                                  eight_digits(static_cast<std::uint64_t>(aligned >> 64));
  if (!apply_sign(magnitude, negative, value)) return nullptr;
  return digits + length;
}

}  // namespace detail

// The common case of parse_int32 without a loop or a data-dependent branch:
// an optional sign and one to ten digits, ending before `last`. Returns the end
// of the number, or nullptr for anything else (no digit, more than ten digits,
// out of range, or digits that reach `last` and may go on), which parse_int32
// then decides. Reads short_parse_overread bytes from `first`, which must be
// readable even beyond `last`; what lies beyond `last` does not change the result.
[[nodiscard]] inline const char* parse_short_int32(const char* first, const char* last,
                                                   std::int32_t& value) noexcept {
  __extension__ using u128 = unsigned __int128;
  const auto [digits, negative] = detail::split_sign(first);
  const std::uint64_t low = detail::load8(digits);
  const std::uint64_t high = detail::load8(digits + 8);
  // Selects rather than branches: digit counts vary from number to number.
  const int low_length = std::countr_zero(detail::non_digits(low)) / 8;
  const int high_length = std::countr_zero(detail::non_digits(high)) / 8;
  const int length = low_length < 8 ? low_length : 8 + high_length;
  if (!detail::plain_length(length, digits, last)) return nullptr;

  // Move the digits to the top of sixteen bytes: the bytes after them fall
  // out and zeros (leading zero digits) come in. The low eight bytes are then
  // the top eight digits of a sixteen-digit number.
  const u128 values =
      (u128{high} << 64 | low) ^ ((u128{0x3030303030303030U} << 64) | 0x3030303030303030U);
  const u128 aligned = values << (8 * (16 - length));
  const std::uint64_t magnitude =
      detail::eight_digits(static_cast<std::uint64_t>(aligned)) * detail::halves_scale +
      detail::eight_digits(static_cast<std::uint64_t>(aligned >> 64));
  if (!detail::apply_sign(magnitude, negative, value)) return nullptr;
  return digits + length;
}

}  // namespace runner_up
