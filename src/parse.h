// Decimal signed 32-bit integers, as the C locale's formatted extraction reads them.
#pragma once

#include <cstdint>
#include <system_error>

namespace runner_up {

// The six C-locale space characters: space, \t, \n, \v, \f, \r.
[[nodiscard]] constexpr bool is_space(unsigned char c) noexcept {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

[[nodiscard]] constexpr bool is_digit(unsigned char c) noexcept {
  return static_cast<unsigned char>(c - '0') < 10;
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

}  // namespace runner_up
