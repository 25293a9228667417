#include "input/parse.h"

#include <cstring>

namespace runner_up {

parse_result parse_int32(const char* first, const char* last, std::int32_t& value) noexcept {
  const char* p = first;
  std::uint64_t negative = 0;
  if (p != last && is_sign(static_cast<unsigned char>(*p))) {
    negative = *p == '-';
    ++p;
  }
  const char* const digits = p;
  // Long runs of leading zeros eight at a time: on zero-padded input a byte
  // loop is most of the time (doc/performance.md, the decision on leading
  // zeros eight at a time).
  static constexpr std::uint64_t zeros = 0x3030303030303030;
  for (std::uint64_t word = 0; last - p >= 8; p += 8) {
    std::memcpy(&word, p, sizeof word);
    if (word != zeros) break;
  }
  while (p != last && *p == '0')
    ++p;
  const char* const significant = p;
  std::uint64_t magnitude = 0;
  while (p != last && is_digit(static_cast<unsigned char>(*p))) {
    // Eleven significant digits make at least 10^10, beyond the range whatever
    // follows; stopping there keeps any length of digits from overflowing.
    if (p - significant < 11) magnitude = magnitude * 10 + static_cast<unsigned char>(*p - '0');
    ++p;
  }
  if (p == digits) return {first, std::errc::invalid_argument};
  if (!detail::apply_sign(magnitude, negative, value)) return {p, std::errc::result_out_of_range};
  return {p, std::errc{}};
}

}  // namespace runner_up
