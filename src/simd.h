// SIMD versions of the block reader's pieces (SSE4.1, AVX2, AVX-512), chosen at run time.
#pragma once

#include <cstdint>
#include <string_view>

#include "parse.h"

// The SIMD kernels are written for x86-64; elsewhere only the portable one is built.
#if defined(__x86_64__)
#define RUNNER_UP_X86_64_KERNELS 1
// GCC 12 warns inside its own AVX-512 headers (their "undefined" vectors).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#else
#include <immintrin.h>
#endif

#include <array>

namespace runner_up {

namespace detail {

// For a number of `length` digits: moves them to the end of sixteen bytes
// and fills the front with zeros (index -128 gives 0).
struct digit_shuffles {
  alignas(16) std::array<std::array<signed char, 16>, 17> masks;
};

constexpr digit_shuffles make_digit_shuffles() {
  digit_shuffles table{};
  for (int length = 0; length <= 16; ++length) {
    for (int i = 0; i < 16; ++i) {
      const int from = i - (16 - length);
      table.masks[static_cast<std::size_t>(length)][static_cast<std::size_t>(i)] =
          static_cast<signed char>(from >= 0 ? from : -128);
    }
  }
  return table;
}

inline constexpr digit_shuffles digit_shuffle_table = make_digit_shuffles();

struct byte_tables {
  alignas(64) std::array<char, 64> iota;          // 0, 1, .. 63
  alignas(64) std::array<char, 64> qword_iota;    // 0 .. 7 in each 8-byte lane
  alignas(64) std::array<char, 64> qword_number;  // 0 in lane 0, 1 in lane 1, ..
};

constexpr byte_tables make_byte_tables() {
  byte_tables t{};
  for (std::size_t i = 0; i < 64; ++i) {
    t.iota[i] = static_cast<char>(i);
    t.qword_iota[i] = static_cast<char>(i % 8);
    t.qword_number[i] = static_cast<char>(i / 8);
  }
  return t;
}

inline constexpr byte_tables tables = make_byte_tables();

}  // namespace detail

struct sse41_kernel {
  static constexpr std::string_view name = "sse4.1";
  static constexpr bool blocks = true;
  static constexpr bool whole_blocks = false;

  // The same contract and results as parse_short_int32.
  [[gnu::target("sse4.1")]] [[nodiscard]] static const char* parse(const char* first,
                                                                   const char* last,
                                                                   std::int32_t& value) noexcept {
    const auto [digits, negative] = detail::split_sign(first);
    const __m128i values =
        _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(digits)), _mm_set1_epi8('0'));
    const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
    const int length = std::countr_zero(~static_cast<unsigned>(_mm_movemask_epi8(is_digit)));
    if (!detail::plain_length(length, digits, last)) return nullptr;

    // Right-align the digits, then combine neighbours: pairs, fours, eights.
    const __m128i aligned = _mm_shuffle_epi8(
        values, _mm_load_si128(reinterpret_cast<const __m128i*>(
                    detail::digit_shuffle_table.masks[static_cast<std::size_t>(length)].data())));
    const __m128i pairs = _mm_maddubs_epi16(
        aligned, _mm_setr_epi8(10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1, 10, 1));
    const __m128i fours = _mm_madd_epi16(pairs, _mm_setr_epi16(100, 1, 100, 1, 100, 1, 100, 1));
    const __m128i eights = _mm_madd_epi16(_mm_packus_epi32(fours, fours),
                                          _mm_setr_epi16(10000, 1, 10000, 1, 10000, 1, 10000, 1));
    const auto halves = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
    const std::uint64_t magnitude = (halves & 0xFFFFFFFFU) * 100000000U + (halves >> 32);
    if (!detail::apply_sign(magnitude, negative, value)) return nullptr;
    return digits + length;
  }

  // Bit i set when the byte at p + i is one of the six spaces, for 64 bytes.
  [[gnu::target("sse4.1")]] [[nodiscard]] static std::uint64_t spaces(const char* p) noexcept {
    std::uint64_t mask = 0;
    for (std::size_t part = 0; part < 4; ++part) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
      const __m128i blank = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
      const __m128i from_tab = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));
      const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(from_tab, _mm_set1_epi8(4)), from_tab);
      const auto bits = static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(blank, control)));
      mask |= std::uint64_t{bits} << (16 * part);
    }
    return mask;
  }

  [[nodiscard]] static bool supported() noexcept { return __builtin_cpu_supports("sse4.1") != 0; }
};

#define RUNNER_UP_AVX2_TARGET "avx2,bmi,bmi2,popcnt"

namespace detail {

// Loaded from offset l: 16 - l zero bytes, then l bytes of 1 (l up to 80,
// the farthest a number's end lies from its digits' start in a block); from
// offset 96 + l the same with -1. With _mm_sign_epi8 that clears the bytes
// before a number's digits and gives the digits the number's sign.
struct signed_keep_table {
  alignas(32) std::array<signed char, 192> bytes;
};

constexpr signed_keep_table make_signed_keep() {
  signed_keep_table t{};
  for (std::size_t i = 16; i < 96; ++i) {
    t.bytes[i] = 1;
    t.bytes[96 + i] = -1;
  }
  return t;
}

inline constexpr signed_keep_table signed_keep = make_signed_keep();

// For the byte before a number's digits: where its half of signed_keep
// starts. A lookup, where a comparison may become a branch that random signs
// mispredict half the time.
struct sign_rows_table {
  std::array<std::uint8_t, 256> offset;
};

constexpr sign_rows_table make_sign_rows() {
  sign_rows_table t{};
  t.offset['-'] = 96;
  return t;
}

inline constexpr sign_rows_table sign_rows = make_sign_rows();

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
// one-digit numbers takes a shorter way. A block with anything else in it
// goes number by number, as with sse41_kernel.
struct avx2_kernel {
  static constexpr std::string_view name = "avx2";
  static constexpr bool blocks = true;
  static constexpr bool whole_blocks = true;
  // parse_block reads 16 bytes before the block and 80 from its start.
  static constexpr std::ptrdiff_t block_reach = 80;

  [[gnu::target(RUNNER_UP_AVX2_TARGET)]] [[nodiscard]] static const char* parse(
      const char* first, const char* last, std::int32_t& value) noexcept {
    return sse41_kernel::parse(first, last, value);
  }

  [[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::always_inline]] [[nodiscard]] static std::uint32_t
  bits(__m256i match) noexcept {
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(match));
  }

  [[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::always_inline]] [[nodiscard]] static __m256i
  space_bytes(__m256i bytes) noexcept {
    const __m256i from_tab = _mm256_sub_epi8(bytes, _mm256_set1_epi8('\t'));
    const __m256i control =
        _mm256_cmpeq_epi8(_mm256_min_epu8(from_tab, _mm256_set1_epi8(4)), from_tab);
    return _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' ')), control);
  }

  [[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::always_inline]] [[nodiscard]] static __m256i
  digit_bytes(__m256i bytes) noexcept {
    const __m256i values = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
    return _mm256_cmpeq_epi8(_mm256_min_epu8(values, _mm256_set1_epi8(9)), values);
  }

  [[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::always_inline]] [[nodiscard]] static __m256i
  sign_bytes(__m256i bytes) noexcept {
    return _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('-')),
                           _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('+')));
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

  // Numbers a and b, one to each half of a vector: the digits end the sixteen
  // bytes that end at the number, and the bytes before them are cleared. Stores
  // the two values and returns lanes that are not zero for a value out of range.
  [[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::always_inline]] static __m256i convert_pair(
      const char* block, const number_place& a, const number_place& b,
      std::int32_t* values) noexcept {
    const __m256i bytes = _mm256_inserti128_si256(
        _mm256_castsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + a.end - 16))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + b.end - 16)), 1);
    const signed char* const keep = detail::signed_keep.bytes.data();
    const __m256i rows = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keep + a.keep))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(keep + b.keep)), 1);
    // Signed digits, so that every step after them is signed as well.
    const __m256i digits = _mm256_sign_epi8(_mm256_sub_epi8(bytes, _mm256_set1_epi8('0')), rows);
    const __m256i fours = _mm256_madd_epi16(_mm256_maddubs_epi16(_mm256_set1_epi16(0x010A), digits),
                                            _mm256_set1_epi32(0x00010064));
    // Per half the top and the low eight digits, in the low and high dword of
    // 64-bit lanes 0 and 2 (1 and 3 the same again).
    const __m256i eights =
        _mm256_madd_epi16(_mm256_packs_epi32(fours, fours), _mm256_set1_epi32(0x00012710));
    const __m256i value =
        _mm256_add_epi64(_mm256_mul_epi32(eights, _mm256_set1_epi64x(100000000)),
                         _mm256_mul_epi32(_mm256_srli_epi64(eights, 32), _mm256_set1_epi64x(1)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(values),
                     _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(
                         value, _mm256_setr_epi32(0, 4, 0, 4, 0, 4, 0, 4))));
    // In range exactly when value + 2^31 lies in 0 .. 2^32 - 1: no bit above the low 32.
    return _mm256_srli_epi64(_mm256_add_epi64(value, _mm256_set1_epi64x(std::int64_t{1} << 31)),
                             32);
  }

  // The same contract as avx512_kernel::parse_block, but that numbers of up to
  // fifteen digits (leading zeros) are taken too.
  [[gnu::target(RUNNER_UP_AVX2_TARGET)]] [[nodiscard]] static block_numbers parse_block(
      const char* block, std::uint64_t after_space, std::int32_t* values) noexcept {
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
    const std::uint64_t spaces_here = join(bits(space_bytes(low)), bits(space_bytes(high)));
    const std::uint64_t starts = ~spaces_here & (spaces_here << 1 | after_space);
    if (starts == 0) return {0, 0, 0, spaces_here >> 63};
    const std::uint64_t digits = join(bits(digit_bytes(low)), bits(digit_bytes(high)));
    // A minus is told from a plus where a number's digits start.
    const std::uint64_t signs = join(bits(sign_bytes(low)), bits(sign_bytes(high))) & starts;

    // From the first start on, whatever is not a space must be a digit or a
    // sign that starts a number, and a digit must follow each sign.
    const std::uint64_t from_first = ~((starts & (0 - starts)) - 1);
    if ((~spaces_here & ~digits & ~signs & from_first) != 0) return {-1, 0, 0, 0};
    if (((signs << 1) & ~digits) != 0) return {-1, 0, 0, 0};
    // The sixteen bytes after the block, for a number that runs on into it.
    const __m256i next =
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 64)));
    const std::uint32_t next_spaces = bits(space_bytes(next)) & 0xFFFFU;
    const std::uint32_t next_digits = bits(digit_bytes(next)) & 0xFFFFU;
    if ((signs >> 63) != 0 && (next_digits & 1) == 0) return {-1, 0, 0, 0};
    const bool runs_on = (spaces_here >> 63) == 0;
    const int rest = std::countr_zero(next_spaces | 0x10000U);
    if (runs_on && (rest > 15 || (~next_digits & ((1U << rest) - 1)) != 0)) return {-1, 0, 0, 0};
    const std::uint64_t ends = spaces_here & (~spaces_here << 1) & from_first;
    const int count = std::popcount(starts);
    const int last_end = runs_on ? 64 + rest : 63 - std::countl_zero(ends);

    if (signs == 0 && ends == starts << 1 && (!runs_on || rest == 0)) {
      // One digit each: the digits of every eight bytes moved together and widened.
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
      return {count, ends, last_end, spaces_here >> 63};
    }

    // Where each number's digits start; for a sign in the block's last byte
    // that is 64, which is also what the empty mask gives below.
    std::uint64_t digits_left = (starts & ~signs) | (signs << 1);
    std::uint64_t ends_left = ends;
    // For the number that runs on, without an end here.
    const std::size_t run_on_end = 64 + static_cast<std::size_t>(rest);
    // Up to fifteen digits the sixteen bytes hold them all, leading zeros and
    // all, and the range check then decides; more go number by number. The
    // lengths are or-ed together: above 15 exactly when one of them is.
    std::size_t lengths = 0;
    const auto take = [&](number_place& n) {
      // Offsets as 64-bit values from the start: no widening before each use as an address.
      const auto digit_start = static_cast<std::size_t>(std::countr_zero(digits_left));
      digits_left &= digits_left - 1;
      n.end = ends_left != 0 ? static_cast<std::size_t>(std::countr_zero(ends_left)) : run_on_end;
      ends_left &= ends_left - 1;
      const std::size_t length = n.end - digit_start;
      lengths |= length;
      n.keep =
          detail::sign_rows.offset[static_cast<unsigned char>((block - 1)[digit_start])] + length;
    };
    __m256i out_of_range = _mm256_setzero_si256();
    int i = 0;
    for (; i + 1 < count; i += 2) {
      number_place a;
      number_place b;
      take(a);
      take(b);
      out_of_range = _mm256_or_si256(out_of_range, convert_pair(block, a, b, values + i));
    }
    if (i < count) {
      // The last of an odd count, twice.
      number_place a;
      take(a);
      out_of_range = _mm256_or_si256(out_of_range, convert_pair(block, a, a, values + i));
    }
    if (lengths > 15 || _mm256_testz_si256(out_of_range, out_of_range) == 0) return {-1, 0, 0, 0};
    return {count, ends, last_end, spaces_here >> 63};
  }

  [[nodiscard]] static bool supported() noexcept {
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
  }
};

#define RUNNER_UP_AVX512_TARGET \
  "avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi,bmi2,popcnt,sse4.1"

// AVX-512 (with VBMI and VBMI2): all the numbers that start in a 64-byte block
// at once. Masks check the whole block in a few instructions, then the numbers
// are converted eight at a time, one to each 64-bit lane. A block with
// anything else in it goes number by number, as with sse41_kernel.
struct avx512_kernel {
  static constexpr std::string_view name = "avx512";
  static constexpr bool blocks = true;
  static constexpr bool whole_blocks = true;
  // parse_block reads 16 bytes before the block and 64 after it, and needs
  // the 16 after it to be data.
  static constexpr std::ptrdiff_t block_reach = 80;

  [[gnu::target(RUNNER_UP_AVX512_TARGET)]] [[nodiscard]] static const char* parse(
      const char* first, const char* last, std::int32_t& value) noexcept {
    return sse41_kernel::parse(first, last, value);
  }

  [[gnu::target(RUNNER_UP_AVX512_TARGET)]] [[nodiscard]] static std::uint64_t space_mask(
      __m512i bytes) noexcept {
    return _mm512_cmpeq_epi8_mask(bytes, _mm512_set1_epi8(' ')) |
           _mm512_cmple_epu8_mask(_mm512_sub_epi8(bytes, _mm512_set1_epi8('\t')),
                                  _mm512_set1_epi8(4));
  }

  [[gnu::target(RUNNER_UP_AVX512_TARGET)]] [[nodiscard]] static std::uint64_t spaces(
      const char* p) noexcept {
    return space_mask(_mm512_loadu_si512(p));
  }

  // The numbers that start in the block (after_space: whether the byte
  // before it is a space), if every one is an optional sign and 1 to 10
  // digits followed by a space, within range: their values go to values[]
  // (which needs room for 32, whatever their count), and the result tells how many there are
  // and where they end. Otherwise count is -1 and the caller reads the block
  // number by number.
  [[gnu::target(RUNNER_UP_AVX512_TARGET)]] [[nodiscard]] static block_numbers parse_block(
      const char* block, std::uint64_t after_space, std::int32_t* values) noexcept {
    const __m512i here = _mm512_loadu_si512(block);
    const std::uint64_t spaces_here = space_mask(here);
    const std::uint64_t starts = ~spaces_here & (spaces_here << 1 | after_space);
    if (starts == 0) return {0, 0, 0, spaces_here >> 63};
    const __m512i next = _mm512_loadu_si512(block + 64);
    const std::uint64_t spaces_next = space_mask(next);
    const __m512i zero = _mm512_set1_epi8('0');
    const __m512i nine = _mm512_set1_epi8(9);
    const std::uint64_t digits_here = _mm512_cmple_epu8_mask(_mm512_sub_epi8(here, zero), nine);
    const std::uint64_t digits_next = _mm512_cmple_epu8_mask(_mm512_sub_epi8(next, zero), nine);
    const std::uint64_t minus = _mm512_cmpeq_epi8_mask(here, _mm512_set1_epi8('-')) & starts;
    const std::uint64_t signs =
        (_mm512_cmpeq_epi8_mask(here, _mm512_set1_epi8('+')) & starts) | minus;

    // From the first start on, whatever is not a space must be a digit or a
    // sign that starts a number, and a digit must follow each sign.
    const std::uint64_t from_first = ~((starts & (0 - starts)) - 1);
    if ((~spaces_here & ~digits_here & ~signs & from_first) != 0) return {-1, 0, 0, 0};
    if (((signs << 1) & ~digits_here) != 0) return {-1, 0, 0, 0};
    if ((signs >> 63) != 0 && (digits_next & 1) == 0) return {-1, 0, 0, 0};
    // The last number may run on into the next block, digits up to a space.
    const bool runs_on = (spaces_here >> 63) == 0;
    const int rest = std::countr_zero(spaces_next);
    if (runs_on && (rest > 15 || (~digits_next & ((std::uint64_t{1} << rest) - 1)) != 0)) {
      return {-1, 0, 0, 0};
    }
    const std::uint64_t ends = spaces_here & (~spaces_here << 1) & from_first;
    const int count = std::popcount(starts);
    const int last_end = runs_on ? 64 + rest : 63 - std::countl_zero(ends);
    if (signs == 0 && ends == starts << 1 && (!runs_on || rest == 0)) {
      // One digit each: the digits moved together and widened, sixteen at a time.
      const __m512i moved = _mm512_maskz_compress_epi8(starts, _mm512_sub_epi8(here, zero));
      _mm512_storeu_si512(values, _mm512_cvtepu8_epi32(_mm512_castsi512_si128(moved)));
      _mm512_storeu_si512(values + 16, _mm512_cvtepu8_epi32(_mm512_extracti32x4_epi32(moved, 1)));
      return {count, ends, last_end, spaces_here >> 63};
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
    const std::uint64_t numbers = (std::uint64_t{1} << count) - 1;  // count <= 32
    if ((_mm512_cmpgt_epu8_mask(lengths, _mm512_set1_epi8(10)) & numbers) != 0) {
      return {-1, 0, 0, 0};
    }
    // The 128 bytes from 16 before the block. Each number gets a 64-bit lane
    // in two vectors: the eight bytes that end at its end (its low digits),
    // and the eight before them (the top two of a ten-digit number).
    const __m512i window_low = _mm512_loadu_si512(block - 16);
    const __m512i window_high = _mm512_loadu_si512(block + 48);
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
      const __m512i ten_one = _mm512_set1_epi16(0x010A);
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
      if ((_mm512_cmpgt_epu64_mask(magnitude, limit) & lanes) != 0) return {-1, 0, 0, 0};
      const __m512i value =
          _mm512_mask_sub_epi64(magnitude, negative, _mm512_setzero_si512(), magnitude);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(values + group), _mm512_cvtepi64_epi32(value));
    }
    return {count, ends, last_end, spaces_here >> 63};
  }

  [[nodiscard]] static bool supported() noexcept {
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi") &&
           __builtin_cpu_supports("avx512vbmi2") && __builtin_cpu_supports("bmi2");
  }
};

}  // namespace runner_up

#endif
