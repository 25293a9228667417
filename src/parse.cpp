#include "parse.h"

namespace runner_up {

parse_result parse_int32(const char* first, const char* last, std::int32_t& value) noexcept {
  const char* p = first;
  std::uint64_t negative = 0;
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
    // Eleven significant digits make at least 10^10, beyond the range whatever
    // follows; stopping there keeps any length of digits from overflowing.
    if (p - significant < 11) magnitude = magnitude * 10 + static_cast<unsigned char>(*p - '0');
    ++p;
  }
  if (p == digits) return {first, std::errc::invalid_argument};
  if (!detail::apply_sign(magnitude, negative, value)) return {p, std::errc::result_out_of_range};
  return {p, std::errc{}};
}

namespace {

// Bit 7 of each byte of the word that is a space. Each test works on the low
// seven bits, where adding a constant cannot carry into the next byte.
constexpr std::uint64_t space_bytes(std::uint64_t word) noexcept {
  constexpr std::uint64_t high_bits = 0x8080808080808080U;
  constexpr std::uint64_t low_bits = 0x7F7F7F7F7F7F7F7FU;
  const std::uint64_t blank = word ^ 0x2020202020202020U;
  const std::uint64_t is_blank = ~(((blank & low_bits) + low_bits) | blank) & high_bits;
  const std::uint64_t low = word & low_bits;
  const std::uint64_t from_tab = (low + 0x7777777777777777U) & high_bits;     // >= 9
  const std::uint64_t past_return = (low + 0x7272727272727272U) & high_bits;  // >= 14
  return is_blank | (from_tab & ~past_return & ~word);
}

}  // namespace

std::uint64_t space_mask64(const char* p) noexcept {
  std::uint64_t mask = 0;
  for (std::size_t word = 0; word < 8; ++word) {
    // Gathers the eight flag bits, one per byte, into the top byte.
    const std::uint64_t flags = space_bytes(detail::load8(p + 8 * word)) >> 7;
    mask |= ((flags * 0x0102040810204080U) >> 56) << (8 * word);
  }
  return mask;
}

}  // namespace runner_up
