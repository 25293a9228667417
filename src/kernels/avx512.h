// AVX-512: all the numbers that start in a 64-byte block at once.
#pragma once

#include "kernels/x86.h"

#ifdef RUNNER_UP_X86_64_KERNELS
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kernels/generic/block_masks.h"
#include "kernels/kernel.h"
#include "kernels/sse41.h"

namespace runner_up {

namespace detail {

struct byte_tables {
  alignas(64) std::array<char, 64> iota;          // 0, 1, .. 63
  alignas(64) std::array<char, 64> qword_iota;    // 0 .. 7 in each 8-byte lane
  alignas(64) std::array<char, 64> qword_number;  // 0 in lane 0, 1 in lane 1, ..
  alignas(64) std::array<char, 64> dword_iota;    // 0 .. 3 in each 4-byte lane
  alignas(64) std::array<char, 64> dword_number;  // 0 in lane 0, 1 in lane 1, ..
  // Row f: the four digits of the numbers at f, f + 5, f + 10 .. in 32-bit
  // lanes, as indexes into the block and the one after it.
  alignas(64) std::array<std::array<char, 64>, 5> fives;
};

constexpr byte_tables make_byte_tables() {
  byte_tables t{};
  for (std::size_t i = 0; i < 64; ++i) {
    t.iota[i] = static_cast<char>(i);
    t.qword_iota[i] = static_cast<char>(i % 8);
    t.qword_number[i] = static_cast<char>(i / 8);
    t.dword_iota[i] = static_cast<char>(i % 4);
    t.dword_number[i] = static_cast<char>(i / 4);
    for (std::size_t first = 0; first < 5; ++first)
      t.fives[first][i] = static_cast<char>(first + 5 * (i / 4) + i % 4);
  }
  return t;
}

inline constexpr byte_tables tables = make_byte_tables();

}  // namespace detail

// A test build may define it first (tests/soft512/intrinsics.h).
#ifndef RUNNER_UP_AVX512_TARGET
#define RUNNER_UP_AVX512_TARGET \
  "avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt,sse4.1"
#endif

// AVX-512 (with VBMI and VBMI2): all the numbers that start in a 64-byte block
// at once. Masks check the whole block in a few instructions, then the numbers
// are converted eight at a time, one to each 64-bit lane; numbers of up to
// four digits sixteen at a time, one to each 32-bit lane. A block with
// anything else in it goes number by number, as with sse41_kernel.
struct avx512_kernel {
  static constexpr std::string_view name = "avx512";
  static constexpr bool blocks = true;
  static constexpr bool whole_blocks = true;
  // The hooks it supplies (see kernel.h).
  static constexpr bool with_read_runs = false;
  static constexpr bool with_read_padded = false;
  static constexpr bool with_parse_padded = true;
  static constexpr bool with_parse_spaced_block = true;
  // parse_block reads 16 bytes before the block and 64 after it, and needs
  // the 16 after it to be data.
  static constexpr std::ptrdiff_t block_reach = 80;
  static constexpr std::ptrdiff_t block_reads = 128;

  [[gnu::target(RUNNER_UP_AVX512_TARGET)]] [[nodiscard]] static const char* parse(
      const char* first, const char* last, std::int32_t& value) noexcept {
    return sse41_kernel::parse(first, last, value);
  }

  [[gnu::target(RUNNER_UP_AVX512_TARGET)]] [[nodiscard]] static const char* parse_padded(
      const char* first, const char* last, std::int32_t& value) noexcept {
    return sse41_kernel::parse_padded(first, last, value);
  }

  [[gnu::target(RUNNER_UP_AVX512_TARGET)]] [[nodiscard]] static std::uint64_t space_mask(
      __m512i bytes) noexcept {
    const __m512i table = _mm512_load_si512(detail::space_nibbles.bytes.data());
    return _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(table, bytes), bytes);
  }

  [[gnu::target(RUNNER_UP_AVX512_TARGET)]] [[nodiscard]] static std::uint64_t spaces(
      const char* p) noexcept {
    return space_mask(_mm512_loadu_si512(p));
  }

  // The numbers that start in the block (after_end: whether a byte at its
  // start that is no space starts a number, see block_masks), if every one is
  // an optional sign and 1 to 10 digits, within range: their values go to values[]
  // (which needs room for 40, whatever their count), and the result tells how many there are
  // and where they end. Otherwise count is -1 and the caller reads the block
  // number by number.
  [[gnu::target(RUNNER_UP_AVX512_TARGET)]] [[nodiscard]] static block_numbers parse_block(
      const char* block, std::uint64_t after_end, std::int32_t* values) noexcept {
    return parse_from<false>(block, after_end, values);
  }

  // parse_block for text whose numbers all end at spaces, in less code: it
  // misses every block with a number packed after another, or with one that
  // runs on into the next block to anything but a space, and takes the rest
  // as parse_block does (after_end included), where the number before the
  // block ends at a space (as the block scan calls it).
  [[gnu::target(RUNNER_UP_AVX512_TARGET)]] [[nodiscard]] static block_numbers parse_spaced_block(
      const char* block, std::uint64_t after_end, std::int32_t* values) noexcept {
    return parse_from<true>(block, after_end, values);
  }

  // Both parsers from the block's bytes: spaced, whether the starts are those
  // after spaces alone.
  template <bool spaced>
  [[gnu::target(RUNNER_UP_AVX512_TARGET), gnu::always_inline]] [[nodiscard]] static block_numbers
  parse_from(const char* block, std::uint64_t after_end, std::int32_t* values) noexcept {
    const __m512i here = _mm512_loadu_si512(block);
    const std::uint64_t digits =
        _mm512_cmple_epu8_mask(_mm512_sub_epi8(here, _mm512_set1_epi8('0')), _mm512_set1_epi8(9));
    const std::uint64_t spaces = space_mask(here);
    // A block of nothing but digits and spaces (ratings one a line) has no
    // signs to look for: its own copy of the code leaves them out.
    if ((digits | spaces) == ~std::uint64_t{0}) {
      return parse_masked<true, spaced>(block, here, block_masks(spaces, digits, after_end, 0),
                                        values);
    }
    // A start after a digit, for packed text, but for the spaced parser.
    const std::uint64_t others = spaced ? 0 : ~(spaces | digits);
    return parse_masked<false, spaced>(block, here, block_masks(spaces, digits, after_end, others),
                                       values);
  }

  // Calls f out of line, compiled for this kernel: for the block scan's look
  // at a block that parse_spaced_block missed, which the loop seldom takes.
  template <class F>
  [[gnu::target(RUNNER_UP_AVX512_TARGET), gnu::noinline, gnu::flatten]] static auto out_of_line(
      const F& f) {
    return f();
  }

  // parse_block from the block's masks; digits_and_spaces: whether the block
  // holds nothing else; spaced: whether its starts are those after spaces
  // alone (parse_spaced_block).
  template <bool digits_and_spaces, bool spaced>
  [[gnu::target(RUNNER_UP_AVX512_TARGET), gnu::always_inline]] [[nodiscard]] static block_numbers
  parse_masked(const char* block, __m512i here, const block_masks& masks,
               std::int32_t* values) noexcept {
    const std::uint64_t starts = masks.starts;
    if (starts == 0) return masks.none();
    const __m512i zero = _mm512_set1_epi8('0');
    // Of the next block, only the sixteen bytes that a number may run on into.
    const __m512i next = _mm512_loadu_si512(block + 64);
    const auto next_digits = static_cast<std::uint32_t>(
        _mm512_cmple_epu8_mask(_mm512_sub_epi8(next, zero), _mm512_set1_epi8(9)));
    std::uint64_t minus = 0;
    std::uint64_t signs = 0;
    if constexpr (!digits_and_spaces) {
      minus = _mm512_cmpeq_epi8_mask(here, _mm512_set1_epi8('-')) & starts;
      signs = (_mm512_cmpeq_epi8_mask(here, _mm512_set1_epi8('+')) & starts) | minus;
      if (!masks.only_numbers(signs)) return not_plain;
    }
    if (block_masks::last_sign_alone(signs, next_digits)) return not_plain;
    const bool runs_on = masks.runs_on();
    const int rest = block_masks::rest(next_digits);
    if (block_masks::run_on_breaks(runs_on, rest)) return not_plain;
    if constexpr (spaced) {
      // A number that runs on must end at a space there.
      const auto next_spaces = static_cast<std::uint32_t>(space_mask(next));
      if (runs_on && (next_spaces >> rest & 1) == 0) return not_plain;
    }
    const std::uint64_t after_end = masks.next_after_end(next_digits);
    const std::uint64_t ends = masks.ends();
    const int count = std::popcount(starts);
    const int last_end = masks.last_end(ends, rest);
    if (masks.one_digit_each(signs, ends, runs_on, rest)) {
      // One digit each: the digits moved together and widened, sixteen at a time.
      const __m512i moved = _mm512_maskz_compress_epi8(starts, _mm512_sub_epi8(here, zero));
      _mm512_storeu_si512(values, _mm512_cvtepu8_epi32(_mm512_castsi512_si128(moved)));
      _mm512_storeu_si512(values + 16, _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(moved, 1)));
      return {count, ends, last_end, after_end};
    }

    if (masks.four_digits_apart(signs, ends, runs_on, rest) && (starts & 0x1F) != 0) {
      // Four digits each, five bytes apart from the first five bytes on: all
      // thirteen or fewer picked out of the two blocks at once.
      const auto first = static_cast<std::size_t>(std::countr_zero(starts));
      const __m512i figures =
          _mm512_sub_epi8(_mm512_permutex2var_epi8(
                              here, _mm512_load_si512(detail::tables.fives[first].data()), next),
                          zero);
      _mm512_storeu_si512(
          values, _mm512_madd_epi16(_mm512_maddubs_epi16(figures, _mm512_set1_epi16(0x010A)),
                                    _mm512_set1_epi32(0x00010064)));
      return {count, ends, last_end, after_end};
    }

    if (!digits_and_spaces && !spaced && masks.one_signed_digit_each(signs, rest)) {
      // A sign and a digit in each 16-bit word, from the first sign on.
      const __m512i words = _mm512_loadu_si512(block + (~starts & 1));
      const __m512i digit = _mm512_sub_epi16(_mm512_srli_epi16(words, 8), _mm512_set1_epi16('0'));
      const __mmask32 negative = _mm512_cmpeq_epi16_mask(
          _mm512_and_si512(words, _mm512_set1_epi16(0x00FF)), _mm512_set1_epi16('-'));
      const __m512i value = _mm512_mask_sub_epi16(digit, negative, _mm512_setzero_si512(), digit);
      _mm512_storeu_si512(values, _mm512_cvtepi16_epi32(_mm512_castsi512_si256(value)));
      _mm512_storeu_si512(values + 16, _mm512_cvtepi16_epi32(_mm512_extracti64x4_epi64(value, 1)));
      return {count, ends, last_end, after_end};
    }

    // Per number, one byte each: where it starts and ends. The sign bits of
    // the starts, gathered, are one bit per number.
    const __m512i iota = _mm512_load_si512(detail::tables.iota.data());
    const __m512i start_at = _mm512_maskz_compress_epi8(starts, iota);
    __m512i end_at = _mm512_maskz_compress_epi8(ends, iota);
    if (runs_on) {
      end_at = _mm512_mask_set1_epi8(end_at, std::uint64_t{1} << (count - 1),
                                     static_cast<char>(last_end));
    }
    const __mmask64 is_minus = _pext_u64(minus, starts);
    const __mmask64 is_signed = _pext_u64(signs, starts);
    const __m512i one = _mm512_set1_epi8(1);
    const __m512i spans = _mm512_sub_epi8(end_at, start_at);
    const __m512i lengths = _mm512_mask_sub_epi8(spans, is_signed, spans, one);
    const std::uint64_t numbers = (std::uint64_t{1} << count) - 1;  // count <= 33
    if ((_mm512_cmpgt_epu8_mask(lengths, _mm512_set1_epi8(10)) & numbers) != 0) {
      return not_plain;
    }
    // The 128 bytes from 16 before the block.
    const __m512i window_low = _mm512_loadu_si512(block - 16);
    const __m512i window_high = _mm512_loadu_si512(block + 48);
    const __m512i ten_one = _mm512_set1_epi16(0x010A);
    // Up to 32 numbers (33 where a number without a sign starts the block
    // and every other is packed after it, which the way below takes).
    if (static_cast<unsigned>(count - 9) < 24 &&
        (_mm512_cmpgt_epu8_mask(lengths, _mm512_set1_epi8(4)) & numbers) == 0) {
      // Up to four digits each (ratings): sixteen numbers at a time, each in
      // a 32-bit lane that holds the four bytes ending at its end. Eight or
      // fewer take one group below as well, and the blocks of longer numbers
      // (which have fewer) are spared the check.
      const __m512i lane_iota = _mm512_load_si512(detail::tables.dword_iota.data());
      const __m512i lane_number = _mm512_load_si512(detail::tables.dword_number.data());
      const __m512i from = _mm512_add_epi8(lane_iota, _mm512_set1_epi8(12));
      for (int group = 0; group < count; group += 16) {
        const __m512i pick =
            _mm512_add_epi8(lane_number, _mm512_set1_epi8(static_cast<char>(group)));
        const __m512i end = _mm512_permutexvar_epi8(pick, end_at);
        const __m512i length = _mm512_permutexvar_epi8(pick, lengths);
        const __m512i bytes =
            _mm512_permutex2var_epi8(window_low, _mm512_add_epi8(end, from), window_high);
        const __mmask64 own =
            _mm512_cmpge_epu8_mask(_mm512_add_epi8(lane_iota, length), _mm512_set1_epi8(4));
        const __m512i magnitude = _mm512_madd_epi16(
            _mm512_maddubs_epi16(_mm512_maskz_sub_epi8(own, bytes, zero), ten_one),
            _mm512_set1_epi32(0x00010064));
        const auto negative = static_cast<__mmask16>(is_minus >> group);
        _mm512_storeu_si512(
            values + group,
            _mm512_mask_sub_epi32(magnitude, negative, _mm512_setzero_si512(), magnitude));
      }
      return {count, ends, last_end, after_end};
    }
    // Each number gets a 64-bit lane in two vectors: the eight bytes that end
    // at its end (its low digits), and the eight before them (the top two of
    // a ten-digit number).
    const __m512i lane_iota = _mm512_load_si512(detail::tables.qword_iota.data());
    const __m512i lane_number = _mm512_load_si512(detail::tables.qword_number.data());
    const __m512i low_from = _mm512_add_epi8(lane_iota, _mm512_set1_epi8(8));
    const __m512i most = _mm512_set1_epi64(2147483647);
    for (int group = 0; group < count; group += 8) {
      const __m512i pick = _mm512_add_epi8(lane_number, _mm512_set1_epi8(static_cast<char>(group)));
      const __m512i end = _mm512_permutexvar_epi8(pick, end_at);
      const __m512i length = _mm512_permutexvar_epi8(pick, lengths);
      const __m512i low_bytes =
          _mm512_permutex2var_epi8(window_low, _mm512_add_epi8(end, low_from), window_high);
      const __m512i high_bytes =
          _mm512_permutex2var_epi8(window_low, _mm512_add_epi8(end, lane_iota), window_high);
      // Byte j of a low lane is a digit of its number when j + length >= 8,
      // of a high lane when j + length >= 16.
      const __m512i reach = _mm512_add_epi8(lane_iota, length);
      const __mmask64 low_own = _mm512_cmpge_epu8_mask(reach, _mm512_set1_epi8(8));
      const __mmask64 high_own = _mm512_cmpge_epu8_mask(reach, _mm512_set1_epi8(16));
      const __m512i low_digits = _mm512_maskz_sub_epi8(low_own, low_bytes, zero);
      const __m512i high_digits = _mm512_maskz_sub_epi8(high_own, high_bytes, zero);
      const __m512i fours = _mm512_madd_epi16(_mm512_maddubs_epi16(low_digits, ten_one),
                                              _mm512_set1_epi32(0x00010064));
      // Each lane's low dword holds its first four digits, the high dword the last four.
      const __m512i low = _mm512_add_epi64(_mm512_mul_epu32(fours, _mm512_set1_epi64(10000)),
                                           _mm512_srli_epi64(fours, 32));
      // The top two digits end up in the lane's last word.
      const __m512i high = _mm512_srli_epi64(_mm512_maddubs_epi16(high_digits, ten_one), 48);
      const __m512i magnitude =
          _mm512_add_epi64(_mm512_mul_epu32(high, _mm512_set1_epi64(100000000)), low);
      const auto negative = static_cast<__mmask8>(is_minus >> group);
      const __m512i limit = _mm512_mask_add_epi64(most, negative, most, _mm512_set1_epi64(1));
      const int in_group = count - group < 8 ? count - group : 8;
      const auto lanes = static_cast<__mmask8>((1U << in_group) - 1);
      if ((_mm512_cmpgt_epu64_mask(magnitude, limit) & lanes) != 0) return not_plain;
      const __m512i value =
          _mm512_mask_sub_epi64(magnitude, negative, _mm512_setzero_si512(), magnitude);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + group), _mm512_cvtepi64_epi32(value));
    }
    return {count, ends, last_end, after_end};
  }

  [[nodiscard]] static bool supported() noexcept {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
           __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt") &&
           __builtin_cpu_supports("sse4.1");
  }
};
static_assert(kernel_pieces<avx512_kernel>);

}  // namespace runner_up

#endif
