// AVX2: a block's masks from two 32-byte halves, then its numbers two at a time.
#pragma once

#include "kernels/x86.h"

#ifdef RUNNER_UP_X86_64_KERNELS
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "kernels/generic/block_masks.h"
#include "kernels/generic/padded_numbers.h"
#include "kernels/generic/whole_block.h"
#include "kernels/kernel.h"
#include "kernels/sse41.h"

namespace runner_up {

#define RUNNER_UP_AVX2_TARGET "avx2,bmi,bmi2,popcnt"

namespace detail {

// What the pair loop reads, in one object, so that one register addresses
// it all. keep, loaded from offset l: 16 - l zero bytes, then l bytes of 1
// (l up to 80, the farthest a number's end lies from its digits' start in a
// block); from offset 96 + l the same with -1. With _mm_sign_epi8 that clears
// the bytes before a number's digits and gives the digits the number's sign.
// sign_row, for the byte before a number's digits: where its half of keep
// starts. A lookup, where a comparison may become a branch that random signs
// mispredict half the time. Then the conversion's constants (see
// avx2_kernel::convert_pair).
struct signed_keep_table {
  alignas(32) std::array<signed char, 192> keep;
  std::array<std::uint8_t, 256> sign_row;
  alignas(32) std::array<std::int8_t, 32> zeros;
  std::array<std::int32_t, 8> hundreds;
  std::array<std::int32_t, 8> ten_thousands;
  std::array<std::int64_t, 4> hundred_millions;
  std::array<std::int64_t, 4> ones;
  std::array<std::int64_t, 4> half_range;
};

constexpr signed_keep_table make_signed_keep() {
  signed_keep_table t{};
  for (std::size_t i = 16; i < 96; ++i) {
    t.keep[i] = 1;
    t.keep[96 + i] = -1;
  }
  t.sign_row['-'] = 96;
  for (auto& b : t.zeros)
    b = '0';
  // One less at the first byte of each half, so that a number of more than
  // fifteen digits, whose digits fill the sixteen bytes and that byte's row
  // entry keeps, counts at least 10^15 and fails the range check.
  t.zeros[0] = '0' - 1;
  t.zeros[16] = '0' - 1;
  for (auto& w : t.hundreds)
    w = four_weights;
  for (auto& w : t.ten_thousands)
    w = eight_weights;
  for (auto& w : t.hundred_millions)
    w = static_cast<std::int64_t>(halves_scale);
  for (auto& w : t.ones)
    w = 1;
  for (auto& w : t.half_range)
    w = std::int64_t{1} << 31;
  return t;
}

inline constexpr signed_keep_table signed_keep = make_signed_keep();

// For each 8-bit mask: a shuffle that moves the masked bytes of eight to
// the front, in order.
struct compress_table {
  alignas(64) std::array<std::array<signed char, 8>, 256> shuffles;
};

constexpr compress_table make_compress_table() {
  compress_table t{};
  for (std::size_t mask = 0; mask < 256; ++mask) {
    std::size_t out = 0;
    for (std::size_t bit = 0; bit < 8; ++bit) {
      if ((mask >> bit & 1) != 0) t.shuffles[mask][out++] = static_cast<signed char>(bit);
    }
    for (; out < 8; ++out)
      t.shuffles[mask][out] = -128;
  }
  return t;
}

inline constexpr compress_table compress = make_compress_table();

}  // namespace detail

// AVX2 (with BMI2 for shifts): the masks of a 64-byte block from two 32-byte
// halves, then each number converted from the sixteen bytes that end at its
// end, with no look at its length but the masks'. A block of nothing but
// one-digit numbers, or of four-digit ones five or six bytes apart (ratings
// one a line, with LF or CRLF), takes a shorter way. A block with anything else in it
// goes number by number, as with sse41_kernel.
struct avx2_kernel {
  static constexpr std::string_view name = "avx2";
  static constexpr bool blocks = true;
  static constexpr bool whole_blocks = true;
  // The hooks it supplies (see kernel.h).
  static constexpr bool with_read_runs = false;
  static constexpr bool with_read_padded = true;
  static constexpr bool with_parse_padded = true;
  static constexpr bool with_parse_spaced_block = false;
  // parse_block reads 16 bytes before the block and 80 from its start, all
  // of them data.
  static constexpr std::ptrdiff_t block_reach = 80;
  static constexpr std::ptrdiff_t block_reads = 80;

  [[gnu::target(RUNNER_UP_AVX2_TARGET)]] [[nodiscard]] static const char* parse(
      const char* first, const char* last, std::int32_t& value) noexcept {
    return sse41_kernel::parse(first, last, value);
  }

  [[gnu::target(RUNNER_UP_AVX2_TARGET)]] [[nodiscard]] static const char* parse_padded(
      const char* first, const char* last, std::int32_t& value) noexcept {
    return sse41_kernel::parse_padded(first, last, value);
  }

  // Zero-padded numbers one after another (see padded_numbers.h), for text
  // that the blocks miss.
  [[gnu::target(RUNNER_UP_AVX2_TARGET)]] static padded_read read_padded(
      const char* taken, const char* end, std::int64_t most, std::int32_t* out) noexcept {
    return read_padded_numbers<avx2_kernel>(taken, end, most, out);
  }

  // Zeros, then one to fifteen digits, ending before `last`, as a signed
  // value: the end from masks of the 64 bytes at p, so that the next number
  // waits for no second load, and the value from the sixteen bytes that end
  // there, which hold every digit after the zeros.
  [[gnu::target(RUNNER_UP_AVX2_TARGET)]] [[nodiscard]] static const char* number_after_sign(
      const char* p, const char* last, std::uint64_t /*negative*/, unsigned char lead,
      std::int32_t& value) noexcept {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i zero = _mm256_set1_epi8('0');
    // tzcnt of the complements: 64 where all are set, with no test for it.
    const std::size_t length = _tzcnt_u64(~join(bits(digit_bytes(low)), bits(digit_bytes(high))));
    const std::size_t zeros =
        _tzcnt_u64(~join(bits(_mm256_cmpeq_epi8(low, zero)), bits(_mm256_cmpeq_epi8(high, zero))));
    // No digit, or digits that fill the 64 bytes; more than fifteen after the zeros.
    if (length - 1 >= 63 || length - zeros > 15 || p + length >= last) return nullptr;
    // A row of detail::signed_keep clears the bytes before the digits and
    // gives the digits the sign, so that every step after runs signed.
    const __m128i digits = _mm_sign_epi8(
        _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + length - 16)),
                     _mm256_castsi256_si128(zero)),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(detail::signed_keep.keep.data() + length +
                                                         detail::signed_keep.sign_row[lead])));
    const __m128i fours = detail::signed_four_digit_lanes(digits);
    const auto halves = _mm_cvtsi128_si64(
        _mm_madd_epi16(_mm_packs_epi32(fours, fours), _mm_set1_epi32(detail::eight_weights)));
    // The top eight digits in the low half, the low eight in the high one.
    const std::int64_t signed_value = std::int64_t{static_cast<std::int32_t>(halves)} *
                                          static_cast<std::int64_t>(detail::halves_scale) +
                                      (halves >> 32);
    // In range exactly when adding 2^31 leaves the high half clear.
    if ((static_cast<std::uint64_t>(signed_value) + (std::uint64_t{1} << 31)) >> 32 != 0) {
      return nullptr;
    }
    value = static_cast<std::int32_t>(signed_value);
    return p + length;
  }

  [[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::always_inline]] [[nodiscard]] static std::uint32_t
  bits(__m256i match) noexcept {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(match));
  }

  [[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::always_inline]] [[nodiscard]] static __m256i
  space_bytes(__m256i bytes) noexcept {
    const __m256i table =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(detail::space_nibbles.bytes.data()));
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes);
  }

  [[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::always_inline]] [[nodiscard]] static __m256i
  digit_bytes(__m256i bytes) noexcept {
    const __m256i values = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
    return _mm256_cmpeq_epi8(_mm256_min_epu8(values, _mm256_set1_epi8(9)), values);
  }

  [[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::always_inline]] [[nodiscard]] static __m256i
  sign_bytes(__m256i bytes) noexcept {
    const __m256i table =
        _mm256_load_si256(reinterpret_cast<const __m256i*>(detail::sign_nibbles.bytes.data()));
    return _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, bytes), bytes);
  }

  [[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::always_inline]] [[nodiscard]] static std::uint64_t
  join(std::uint32_t low, std::uint32_t high) noexcept {
    return std::uint64_t{high} << 32 | low;
  }

  [[gnu::target(RUNNER_UP_AVX2_TARGET)]] [[nodiscard]] static std::uint64_t spaces(
      const char* p) noexcept {
    return join(bits(space_bytes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)))),
                bits(space_bytes(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)))));
  }

  // Where a number of a block ends, and its row of detail::signed_keep.
  struct number_place {
    std::size_t end;
    std::size_t keep;
  };

  // Whether the block is a digit and a space in turn, from its first byte or
  // its second, and the last digit, if it is the last byte, has a space after it.
  [[nodiscard]] static bool alternate(const block_masks& masks, std::uint64_t digits,
                                      char after) noexcept {
    constexpr std::uint64_t even = 0x5555555555555555U;
    const std::uint64_t starts = masks.starts;
    return (starts == even || starts == ~even) && masks.spaces == ~starts &&
           (digits & starts) == starts &&
           ((starts >> 63) == 0 || is_space(static_cast<unsigned char>(after)));
  }

  // Whether the `rest` digits of a number that runs on lead the next block
  // with a space after them, as the numbers before it end.
  [[nodiscard]] static bool rest_then_space(const char* block, int rest) noexcept {
    std::uint32_t next;
    std::memcpy(&next, block + 64, sizeof next);
    const std::uint32_t rest_bytes = (std::uint32_t{1} << (8 * rest)) - 1;
    return (detail::non_digits(next) & rest_bytes) == 0 &&
           is_space(static_cast<unsigned char>(block[64 + rest]));
  }

  // Whether a block of nothing but digits and spaces is four digits a line,
  // the shape of rating lists: a space every fifth byte from the first, a
  // number that starts before the first space four digits long, and the first
  // number in the first five bytes. Gives the offset of the space after the
  // last number, which for one that runs on lies in the next block and
  // is checked there with the digits before it; 0 where the block is not so.
  [[nodiscard]] static int four_digit_line_end(const block_masks& masks,
                                               const char* block) noexcept {
    constexpr std::uint64_t every_fifth = 0x1084210842108421U;
    const std::uint64_t spaces = masks.spaces;
    const int first_space = std::countr_zero(spaces);
    // The spaces' pattern first: on other input it fails for every block,
    // where the first space's place alone is a coin toss each time.
    if (spaces != every_fifth << (first_space & 63) || (masks.starts & 0x1F) == 0 ||
        ((masks.starts & 1) != 0 && first_space != 4)) {
      return 0;
    }
    const int last_space = 63 - std::countl_zero(spaces);
    if (last_space == 63) return 63;
    // The last number's digits in the next block, and the space after them.
    const int rest = last_space - 59;
    return rest_then_space(block, rest) ? 64 + rest : 0;
  }

  // The same for four digits and two spaces a line (CRLF rating lists, or any
  // two spaces): the spaces repeat every six bytes as a pair, at any phase,
  // and a number that starts at the block's first byte is four digits long.
  [[nodiscard]] static int four_digit_pair_line_end(const block_masks& masks,
                                                    const char* block) noexcept {
    // A 6-bit pattern times this fills the block with it.
    constexpr std::uint64_t every_sixth = 0x1041041041041041U;
    // The 6-bit patterns of two cyclically adjacent bits, as a set.
    constexpr std::uint64_t pairs = std::uint64_t{1} << 0x03 | std::uint64_t{1} << 0x06 |
                                    std::uint64_t{1} << 0x0C | std::uint64_t{1} << 0x18 |
                                    std::uint64_t{1} << 0x30 | std::uint64_t{1} << 0x21;
    const std::uint64_t spaces = masks.spaces;
    const std::uint64_t first_six = spaces & 0x3F;
    // One-digit lines with CRLF repeat every six bytes too: the pair decides.
    if (spaces != first_six * every_sixth || (pairs >> first_six & 1) == 0 ||
        ((masks.starts & 1) != 0 && first_six != 0x30)) {
      return 0;
    }
    // Every number is four digits, the last one too, if it runs on.
    const int end = 67 - std::countl_zero(masks.starts);
    if (end < 64) return end;
    return rest_then_space(block, end - 64) ? end : 0;
  }

  // Three numbers of four digits, `line` bytes apart, from each sixteen bytes
  // that start at a number: `loads` loads, each three lines on, cover the
  // numbers of a block whose first one starts at `from`.
  template <int line, int loads>
  [[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::always_inline]] static void four_digit_line_values(
      const char* from, std::int32_t* values) noexcept {
    __m128i pick = _mm_setr_epi8(0, 1, 2, 3, line, line + 1, line + 2, line + 3, 2 * line,
                                 2 * line + 1, 2 * line + 2, 2 * line + 3, -1, -1, -1, -1);
    // Hidden from GCC: as a plain constant, with two ways that use it, GCC
    // loads the pair loop's constants inside that loop, for every pair.
    asm("" : "+x"(pick));
    constexpr std::ptrdiff_t stride = std::ptrdiff_t{3} * line;
    for (std::ptrdiff_t i = 0; i < loads; ++i) {
      const __m128i figures = _mm_shuffle_epi8(
          _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + stride * i)),
                       _mm_set1_epi8('0')),
          pick);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(values + 3 * i),
                       detail::four_digit_lanes(figures));
    }
  }

  // The 32 one-digit numbers of a block that is a digit and a space in turn,
  // from its first byte (starts' bit 0 set) or its second: the digits are the
  // low or the high byte of every word, packed together in one go.
  [[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::always_inline]] static void one_digit_line_values(
      __m256i low, __m256i high, std::uint64_t starts, std::int32_t* values) noexcept {
    const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(~starts & 1) * 8);
    const __m256i low_byte = _mm256_set1_epi16(0x00FF);
    const __m256i packed =
        _mm256_packus_epi16(_mm256_and_si256(_mm256_srl_epi16(low, shift), low_byte),
                            _mm256_and_si256(_mm256_srl_epi16(high, shift), low_byte));
    const __m256i digit_values =
        _mm256_sub_epi8(_mm256_permute4x64_epi64(packed, 0xD8), _mm256_set1_epi8('0'));
    const __m128i first = _mm256_castsi256_si128(digit_values);
    const __m128i second = _mm256_extracti128_si256(digit_values, 1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(values), _mm256_cvtepu8_epi32(first));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + 8),
                        _mm256_cvtepu8_epi32(_mm_srli_si128(first, 8)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + 16), _mm256_cvtepu8_epi32(second));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + 24),
                        _mm256_cvtepu8_epi32(_mm_srli_si128(second, 8)));
  }

  // Thirty-two numbers of a sign and a digit each, from `from` on: in each
  // 16-bit word the sign, then the digit.
  [[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::always_inline]] static void one_signed_digit_each(
      const char* from, std::int32_t* values) noexcept {
    for (std::ptrdiff_t half = 0; half < 2; ++half) {
      const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32 * half));
      const __m256i digit = _mm256_sub_epi16(_mm256_srli_epi16(words, 8), _mm256_set1_epi16('0'));
      // ',' lies between '+' and '-': 1 for a plus, -1 for a minus.
      const __m256i sign = _mm256_sub_epi16(_mm256_set1_epi16(','),
                                            _mm256_and_si256(words, _mm256_set1_epi16(0x00FF)));
      const __m256i value = _mm256_sign_epi16(digit, sign);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + 16 * half),
                          _mm256_cvtepi16_epi32(_mm256_castsi256_si128(value)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + 16 * half + 8),
                          _mm256_cvtepi16_epi32(_mm256_extracti128_si256(value, 1)));
    }
  }

  template <class T, std::size_t n>
  [[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::always_inline]] [[nodiscard]] static __m256i load(
      const std::array<T, n>& row) noexcept {
    static_assert(sizeof row == 32);
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(row.data()));
  }

  // Numbers a and b, one to each half of a vector: the digits end the sixteen
  // bytes that end at the number, and the bytes before them are cleared. Stores
  // the two values and returns lanes whose high half is not zero for a value
  // out of range. The constants come from t, which the caller hides from GCC:
  // it then reads them as memory operands, where it would load them into
  // registers for every block and spill the block loop's values around the
  // pair loop to make room.
  [[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::always_inline]] static __m256i convert_pair(
      const char* block, const detail::signed_keep_table& t, const number_place& a,
      const number_place& b, std::int32_t* values) noexcept {
    const __m256i bytes = _mm256_inserti128_si256(
        _mm256_castsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + a.end - 16))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + b.end - 16)), 1);
    const signed char* const keep = t.keep.data();
    const __m256i rows = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keep + a.keep))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep + b.keep)), 1);
    // Signed digits, so that every step after them is signed as well.
    const __m256i digits = _mm256_sign_epi8(_mm256_sub_epi8(bytes, load(t.zeros)), rows);
    const __m256i fours = _mm256_madd_epi16(
        _mm256_maddubs_epi16(_mm256_set1_epi16(detail::pair_weights), digits), load(t.hundreds));
    // Per half the top and the low eight digits, in the low and high dword of
    // 64-bit lanes 0 and 2 (1 and 3 the same again).
    const __m256i eights =
        _mm256_madd_epi16(_mm256_packs_epi32(fours, fours), load(t.ten_thousands));
    const __m256i value =
        _mm256_add_epi64(_mm256_mul_epi32(eights, load(t.hundred_millions)),
                         _mm256_mul_epi32(_mm256_srli_epi64(eights, 32), load(t.ones)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(values),
                     _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(
                         value, _mm256_setr_epi32(0, 4, 0, 4, 0, 4, 0, 4))));
    // In range exactly when value + 2^31 lies in 0 .. 2^32 - 1: no bit above
    // the low 32, which the caller tests once for all pairs.
    return _mm256_add_epi64(value, load(t.half_range));
  }

  // One digit each, any other shape than one_digit_lines': the digits of
  // every eight bytes moved together and widened.
  [[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::always_inline]] static void one_digit_values(
      const char* block, std::uint64_t starts, std::int32_t* values) noexcept {
    std::int32_t* out = values;
    for (std::ptrdiff_t part = 0; part < 8; ++part) {
      const auto mask = static_cast<std::size_t>(starts >> (8 * part) & 0xFF);
      const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(block + 8 * part));
      const __m128i moved = _mm_shuffle_epi8(
          bytes, _mm_loadl_epi64(
                     reinterpret_cast<const __m128i*>(detail::compress.shuffles[mask].data())));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                          _mm256_sub_epi32(_mm256_cvtepu8_epi32(moved), _mm256_set1_epi32('0')));
      out += std::popcount(mask);
    }
  }

  // The pair loop: every number of a plain block converted from the sixteen
  // bytes that end at its end, two to a vector. False where one is out of
  // range or longer than fifteen digits.
  [[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::always_inline]] [[nodiscard]] static bool pair_loop(
      const char* block, std::uint64_t starts, std::uint64_t signs, const block_shape& shape,
      int count, std::int32_t* values) noexcept {
    // Where each number's digits start; for a sign in the block's last byte
    // that is 64, which is also what the empty mask gives below.
    std::uint64_t digits_left = (starts & ~signs) | (signs << 1);
    std::uint64_t ends_left = shape.ends;
    // For the number that runs on, without an end here.
    const std::size_t run_on_end = 64 + static_cast<std::size_t>(shape.rest);
    // Up to fifteen digits the sixteen bytes hold them all, leading zeros and
    // all, and the range check then decides; more fail it (see
    // make_signed_keep) and go number by number.
    const detail::signed_keep_table* table = &detail::signed_keep;
    // An empty statement that may have changed the address: GCC no longer
    // knows the table's contents (see convert_pair).
    asm("" : "+r"(table));
    // Offsets as 64-bit values from the start: no widening before each use as
    // an address.
    const auto place = [&](number_place& n, std::size_t end) {
      const auto digit_start = static_cast<std::size_t>(std::countr_zero(digits_left));
      digits_left &= digits_left - 1;
      n.end = end;
      n.keep =
          table->sign_row[static_cast<unsigned char>((block - 1)[digit_start])] + end - digit_start;
    };
    __m256i out_of_range = _mm256_setzero_si256();
    // Pairs while two ends are left: the loop needs no count of its own, nor
    // the end of a number that runs on, which comes last.
    std::int32_t* out = values;
    while ((ends_left & (ends_left - 1)) != 0) {
      number_place a;
      number_place b;
      place(a, static_cast<std::size_t>(std::countr_zero(ends_left)));
      ends_left &= ends_left - 1;
      place(b, static_cast<std::size_t>(std::countr_zero(ends_left)));
      ends_left &= ends_left - 1;
      out_of_range = _mm256_or_si256(out_of_range, convert_pair(block, *table, a, b, out));
      out += 2;
    }
    // One or two are left, or none. One that runs on has no end here, and with
    // a sign in the block's last byte no digit start either (64, from the empty
    // mask).
    __m256i last_range = _mm256_setzero_si256();
    if (const int left = count - static_cast<int>(out - values); left > 0) {
      const auto end = [&] {
        const std::size_t at =
            ends_left != 0 ? static_cast<std::size_t>(std::countr_zero(ends_left)) : run_on_end;
        ends_left &= ends_left - 1;
        return at;
      };
      number_place a;
      place(a, end());
      number_place b = a;
      if (left > 1) place(b, end());
      last_range = convert_pair(block, *table, a, b, out);
    }
    const __m256i high_halves = _mm256_srli_epi64(_mm256_or_si256(out_of_range, last_range), 32);
    return _mm256_testz_si256(high_halves, high_halves) != 0;
  }

  // What read_whole_block asks of a block (see whole_block.h), from its two
  // halves; digits_and_spaces: whether it holds nothing else.
  template <bool only_digits_and_spaces>
  struct block_reader {
    static constexpr bool digits_and_spaces = only_digits_and_spaces;
    static constexpr bool spaced = false;
    static constexpr bool line_ways = true;
    static constexpr bool four_digits_apart_way = false;
    const char* block;
    __m256i low;
    __m256i high;

    // Four digits a line (ratings), found from the spaces and digits alone.
    // The first number starts in the first five bytes: five loads, fifteen
    // bytes apart, take all thirteen or fewer and end before block + 80.
    [[gnu::target(RUNNER_UP_AVX2_TARGET)]] int four_digit_lines(
        const block_masks& masks, std::int32_t* values) const noexcept {
      const int end = four_digit_line_end(masks, block);
      if (end != 0) four_digit_line_values<5, 5>(block + std::countr_zero(masks.starts), values);
      return end;
    }

    // A digit and a space in turn (one digit a line): the signs need no
    // look, and of the next block only its first byte.
    [[gnu::target(RUNNER_UP_AVX2_TARGET)]] bool one_digit_lines(
        const block_masks& masks, std::int32_t* values) const noexcept {
      if (!alternate(masks, masks.digits, block[64])) return false;
      one_digit_line_values(low, high, masks.starts, values);
      return true;
    }

    // Four digits and two spaces a line. The first number starts in the
    // first seven bytes: four loads, eighteen bytes apart, take all eleven
    // or fewer and end before block + 80.
    [[gnu::target(RUNNER_UP_AVX2_TARGET)]] int four_digit_pair_lines(
        const block_masks& masks, std::int32_t* values) const noexcept {
      const int end = four_digit_pair_line_end(masks, block);
      if (end != 0) four_digit_line_values<6, 4>(block + std::countr_zero(masks.starts), values);
      return end;
    }

    // A minus is told from a plus where a number's digits start.
    [[gnu::target(RUNNER_UP_AVX2_TARGET)]] std::uint64_t signs(
        std::uint64_t starts) const noexcept {
      return join(bits(sign_bytes(low)), bits(sign_bytes(high))) & starts;
    }

    // The sixteen bytes after the block, for a number that runs on into it.
    [[gnu::target(RUNNER_UP_AVX2_TARGET)]] std::uint32_t next_digits() const noexcept {
      const __m256i next =
          _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 64)));
      return bits(digit_bytes(next)) & 0xFFFFU;
    }

    [[gnu::target(RUNNER_UP_AVX2_TARGET)]] void one_digit_numbers(
        const block_masks& masks, std::int32_t* values) const noexcept {
      one_digit_values(block, masks.starts, values);
    }

    [[gnu::target(RUNNER_UP_AVX2_TARGET)]] void sign_digit_pairs(
        const block_masks& masks, std::int32_t* values) const noexcept {
      one_signed_digit_each(block + (~masks.starts & 1), values);
    }

    [[gnu::target(RUNNER_UP_AVX2_TARGET)]] bool numbers(const block_masks& masks,
                                                        const block_shape& shape,
                                                        std::uint64_t signs, int count,
                                                        std::int32_t* values) const noexcept {
      return pair_loop(block, masks.starts, signs, shape, count, values);
    }
  };

  // The same contract as avx512_kernel::parse_block, but that numbers of up to
  // fifteen digits (leading zeros) are taken too, and that values[] needs room
  // for 40: the one-digit way stores eight values for each eight bytes.
  [[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::flatten]] [[nodiscard]] static block_numbers
  parse_block(const char* block, std::uint64_t after_end, std::int32_t* values) noexcept {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
    const std::uint64_t digits = join(bits(digit_bytes(low)), bits(digit_bytes(high)));
    const std::uint64_t spaces = join(bits(space_bytes(low)), bits(space_bytes(high)));
    // The short ways need a block of nothing but digits and spaces, which has
    // no signs to look for: its own copy of the code leaves them out.
    if ((digits | spaces) == ~std::uint64_t{0}) {
      block_reader<true> reader{block, low, high};
      return read_whole_block(reader, block_masks(spaces, digits, after_end, 0), values);
    }
    block_reader<false> reader{block, low, high};
    return read_whole_block(reader, block_masks(spaces, digits, after_end), values);
  }

  [[nodiscard]] static bool supported() noexcept {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  }
};
static_assert(kernel_pieces<avx2_kernel>);

}  // namespace runner_up

#endif
