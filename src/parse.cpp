#include "parse.h"

namespace runner_up {

parse_result parse_int32(const char* first, const char* last, std::int32_t& value) noexcept {
  const char* p = first;
  bool negative = false;
  if (p != last && (*p == '-' || *p == '+')) {
    negative = *p == '-';
    ++p;
  }
  const char* const digits = p;
  while (p != last && *p == '0')
    ++p;
  const char* const significant = p;
  std::uint64_t magnitude = 0;
  while (p != last && is_digit(static_cast<unsigned char>(*p))) {
    // Eleven significant digits already exceed the range; stop accumulating so
    // that any length of digits is safe.
    if (p - significant < 11) magnitude = magnitude * 10 + static_cast<unsigned char>(*p - '0');
    ++p;
  }
  if (p == digits) return {first, std::errc::invalid_argument};
  const std::uint64_t limit = negative ? 2147483648U : 2147483647U;
  if (p - significant > 10 || magnitude > limit) return {p, std::errc::result_out_of_range};
  value = static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                             : static_cast<std::int64_t>(magnitude));
  return {p, std::errc{}};
}

}  // namespace runner_up
