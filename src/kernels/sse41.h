// SSE4.1: a number in one 16-byte load, and a block's spaces in four.
#pragma once

#include "kernels/x86.h"

#ifdef RUNNER_UP_X86_64_KERNELS
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "input/parse.h"
#include "kernels/generic/padded_numbers.h"
#include "kernels/generic/short_runs.h"
#include "kernels/kernel.h"

namespace runner_up {

namespace detail {

// For a number of `length` digits: moves them to the end of sixteen bytes
// and fills the front with zeros (index -128 gives 0).
struct digit_shuffles {
  alignas(16) std::array<std::array<signed char, 16>, 17> masks{};

  constexpr digit_shuffles() {
    for (int length = 0; length <= 16; ++length) {
      for (int i = 0; i < 16; ++i) {
        const int from = i - (16 - length);
        masks[static_cast<std::size_t>(length)][static_cast<std::size_t>(i)] =
            static_cast<signed char>(from >= 0 ? from : -128);
      }
    }
  }
};

inline constexpr digit_shuffles digit_shuffle_table;

}  // namespace detail

struct sse41_kernel {
  static constexpr std::string_view name = "sse4.1";
  static constexpr bool blocks = true;
  static constexpr bool whole_blocks = false;
  // The hooks it supplies (see kernel.h).
  static constexpr bool with_read_runs = true;
  static constexpr bool with_read_padded = false;
  static constexpr bool with_parse_padded = true;
  static constexpr bool with_parse_spaced_block = false;

  // The same contract and results as parse_short_int32.
  [[gnu::target("sse4.1")]] [[nodiscard]] static const char* parse(const char* first,
                                                                   const char* last,
                                                                   std::int32_t& value) noexcept {
    const auto [digits, negative] = detail::split_sign(first);
    const __m128i values = digit_values(digits);
    const int length = digit_count(values);
    if (!detail::plain_length(length, digits, last)) return nullptr;
    return convert(values, length, negative, value) ? digits + length : nullptr;
  }

  // A number with leading zeros, in one step: the same contract as parse,
  // but that up to fifteen digits are taken as they stand, and up to 63 when
  // all but the last sixteen are zeros. Reads padded_parse_overread bytes
  // from `first`; where the byte at `last` is no digit, none more than 64
  // past it. For text that the blocks miss.
  [[gnu::target("sse4.1")]] [[nodiscard]] static const char* parse_padded(
      const char* first, const char* last, std::int32_t& value) noexcept {
    const auto [digits, negative] = detail::split_sign(first);
    const __m128i values = digit_values(digits);
    const int length = digit_count(values);
    if (length < 16) {
      if (length == 0 || digits + length >= last) return nullptr;
      return convert(values, length, negative, value) ? digits + length : nullptr;
    }
    // Where the number ends and how many zeros lead it, from masks of 64
    // bytes: its end waits for no second load, and the sixteen bytes that
    // end there hold all its other digits.
    const digit_masks ahead = masks_of(digits);
    const int long_length = std::countr_one(ahead.digits);
    if (long_length == 64 || long_length - std::countr_one(ahead.zeros) > 16) return nullptr;
    const char* const end = digits + long_length;
    if (end >= last) return nullptr;
    return convert(digit_values(end - 16), 16, negative, value) ? end : nullptr;
  }

  // Of the 64 bytes from p: bit i set where the byte at p + i is a digit,
  // and where it is a '0'. Four loads with no chain between them.
  struct digit_masks {
    std::uint64_t digits;
    std::uint64_t zeros;
  };
  [[gnu::target("sse4.1"), gnu::always_inline]] [[nodiscard]] static digit_masks masks_of(
      const char* p) noexcept {
    digit_masks masks{0, 0};
    for (std::size_t part = 0; part < 4; ++part) {
      const __m128i values = digit_values(p + 16 * part);
      const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
      const __m128i is_zero = _mm_cmpeq_epi8(values, _mm_setzero_si128());
      masks.digits |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(is_digit))}
                      << (16 * part);
      masks.zeros |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(is_zero))}
                     << (16 * part);
    }
    return masks;
  }

  [[gnu::target("sse4.1"), gnu::always_inline]] [[nodiscard]] static __m128i digit_values(
      const char* p) noexcept {
    return _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
  }

  // Of sixteen digit_values: how many digits they start with.
  [[gnu::target("sse4.1"), gnu::always_inline]] [[nodiscard]] static int digit_count(
      __m128i values) noexcept {
    const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
    return std::countr_zero(~static_cast<unsigned>(_mm_movemask_epi8(is_digit)));
  }

  // The first `length` (up to sixteen) of digit_values as a signed value, if in range.
  [[gnu::target("sse4.1"), gnu::always_inline]] [[nodiscard]] static bool convert(
      __m128i values, int length, std::uint64_t negative, std::int32_t& value) noexcept {
    return detail::apply_sign(magnitude(values, static_cast<std::size_t>(length)), negative, value);
  }

  // The value of the first `length` (up to sixteen) of digit_values.
  [[gnu::target("sse4.1"), gnu::always_inline]] [[nodiscard]] static std::uint64_t magnitude(
      __m128i values, std::size_t length) noexcept {
    // Right-align the digits.
    return aligned_magnitude(
        _mm_shuffle_epi8(values, _mm_load_si128(reinterpret_cast<const __m128i*>(
                                     detail::digit_shuffle_table.masks[length].data()))));
  }

  // The value of sixteen digit values, the last in the last byte: neighbours
  // combined, pairs, fours, eights (see digits.h).
  [[gnu::target("sse4.1"), gnu::always_inline]] [[nodiscard]] static std::uint64_t
  aligned_magnitude(__m128i aligned) noexcept {
    const __m128i fours = detail::four_digit_lanes(aligned);
    const __m128i eights =
        _mm_madd_epi16(_mm_packus_epi32(fours, fours), _mm_set1_epi32(detail::eight_weights));
    const auto halves = static_cast<std::uint64_t>(_mm_cvtsi128_si64(eights));
    return (halves & 0xFFFFFFFFU) * detail::halves_scale + (halves >> 32);
  }

  // Runs of short numbers, and packed numbers between them, as the portable
  // kernel reads them: a word at a time they beat this kernel's blocks (see
  // short_runs.h), which miss packed text. Out of line, so that the block
  // loop keeps its registers, and on a cache line's start, so that its loops'
  // places do not move with the code before it (ratings took 1.05x the time,
  // at the same instructions, when they moved). Packed text of long numbers
  // (see packed_at) goes to this kernel's own loop first, which takes it in
  // fewer instructions and less time.
  template <class Sink>
  [[gnu::noinline, gnu::aligned(64)]] static std::int64_t read_runs(char*& pos, const char* end,
                                                                    std::int64_t& count,
                                                                    Sink& sink) {
    if (packed_at(pos) && read_packed_text(pos, end, count, sink)) return 1;
    return read_short_runs<between_runs::packed_only>(pos, end, count, sink);
  }

  // Packed text by read_packed, batch after batch: whether it took any.
  // Out of line, so that read_runs' loop compiles as it did without it.
  template <class Sink>
  [[gnu::noinline]] static bool read_packed_text(char*& pos, const char* end, std::int64_t& count,
                                                 Sink& sink) {
    constexpr std::int64_t batch = static_cast<std::int64_t>(append_batch);
    std::int32_t values[batch];
    bool took = false;
    while (count > 0) {
      const std::int64_t most = count < batch ? count : batch;
      const padded_read read = read_packed(pos, end, most, values);
      const auto held = static_cast<int>(read.out - values);
      if (held == 0) break;
      push_batch(sink, values, held);
      pos += read.taken - pos;
      count -= held;
      took = true;
      if (held < most) break;
    }
    return took;
  }

  // Whether the first number after any spaces at p has a sign right after
  // it and packed_least_digits or more: the loop's one load a number beats
  // the portable words on int32 text (0.98 of the time), not on ratings or
  // -99..99 (1.04, 1.08), whose numbers the words take with a shorter wait
  // each. The reader's sentinel ends every scan.
  static constexpr std::ptrdiff_t packed_least_digits = 8;
  [[nodiscard]] static bool packed_at(const char* p) noexcept {
    while (is_space(static_cast<unsigned char>(*p)))
      ++p;
    p += is_sign(static_cast<unsigned char>(*p)) ? 1 : 0;
    const char* const digits = p;
    while (is_digit(static_cast<unsigned char>(*p)))
      ++p;
    return is_sign(static_cast<unsigned char>(*p)) && p - digits >= packed_least_digits;
  }

  // Numbers of up to ten digits one after another, behind any spaces and an
  // optional sign, as parse takes them: takes at most `most` from `taken`
  // (the start of the data or the end of a number) on and stops at the first
  // that parse gives up. Each end comes from one load at the number's first
  // byte, sign or digit, so that the next number waits for nothing else.
  [[gnu::target("sse4.1")]] static padded_read read_packed(const char* taken, const char* end,
                                                           std::int64_t most,
                                                           std::int32_t* out) noexcept {
    const char* p = taken;
    for (; most > 0; --most) {
      auto first = static_cast<unsigned char>(*p);
      // Every space lies below the signs and digits: one test for packed text.
      if (first <= ' ') {
        while (is_space(static_cast<unsigned char>(*p)))
          ++p;
        first = static_cast<unsigned char>(*p);
      }
      const __m128i values = digit_values(p);
      const __m128i is_digit = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
      const auto digit_bits = static_cast<unsigned>(_mm_movemask_epi8(is_digit));
      // The first byte after p that is no digit; never past the sixteenth.
      const auto length =
          static_cast<std::size_t>(std::countr_zero(~std::uint64_t{digit_bits | 1U}));
      const std::size_t sign = is_sign(first) ? 1 : 0;
      // One to ten digits, behind a sign or none, ending before `end`.
      if (length - sign - 1 >= 10 || p + length >= end || ((digit_bits | sign) & 1U) == 0) break;
      // The sign's byte cleared: a leading zero.
      const auto magnitude_here =
          static_cast<std::int64_t>(magnitude(_mm_and_si128(values, is_digit), length));
      const std::int64_t signed_value = first == '-' ? -magnitude_here : magnitude_here;
      // In range exactly when adding 2^31 leaves the high half clear.
      if ((static_cast<std::uint64_t>(signed_value) + (std::uint64_t{1} << 31)) >> 32 != 0) break;
      *out++ = static_cast<std::int32_t>(signed_value);
      p += length;
      taken = p;
    }
    return {taken, out};
  }

  // Bit i set when the byte at p + i is one of the six spaces, for 64 bytes.
  [[gnu::target("sse4.1")]] [[nodiscard]] static std::uint64_t spaces(const char* p) noexcept {
    const __m128i table =
        _mm_load_si128(reinterpret_cast<const __m128i*>(detail::space_nibbles.bytes.data()));
    std::uint64_t mask = 0;
    for (std::size_t part = 0; part < 4; ++part) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
      const auto bits = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_shuffle_epi8(table, bytes), bytes)));
      mask |= std::uint64_t{bits} << (16 * part);
    }
    return mask;
  }

  [[nodiscard]] static bool supported() noexcept { return __builtin_cpu_supports("sse4.1") != 0; }
};
static_assert(kernel_pieces<sse41_kernel>);

}  // namespace runner_up

#endif
