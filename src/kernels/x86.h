// What the x86-64 kernels share: <immintrin.h>, included once and quietly, and
// the lookup tables that find spaces and signs.
#pragma once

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
#include <cstddef>

#include "input/digits.h"
#include "input/parse.h"

namespace runner_up::detail {

// A pshufb table for a set of bytes, no two of which share a low nibble: in
// each 16 bytes, at each nibble the byte of the set that has it. A byte is in
// the set exactly when the lookup by it gives it back: the other nibbles hold
// 0x80, which no lookup gives back, as a byte with its high bit set looks up 0.
struct nibble_table {
  alignas(64) std::array<char, 64> bytes;
};

template <class InSet>
constexpr nibble_table make_nibble_table(InSet in_set) {
  nibble_table t{};
  t.bytes.fill(static_cast<char>(0x80));
  for (std::size_t c = 0; c < 128; ++c) {
    if (!in_set(static_cast<unsigned char>(c))) continue;
    for (std::size_t lane = 0; lane < t.bytes.size(); lane += 16)
      t.bytes[lane + (c & 15)] = static_cast<char>(c);
  }
  return t;
}

inline constexpr nibble_table space_nibbles =
    make_nibble_table([](unsigned char c) { return is_space(c); });
inline constexpr nibble_table sign_nibbles =
    make_nibble_table([](unsigned char c) { return is_sign(c); });

// Each 32-bit lane's four digit values 0..9, the first in its low byte, as
// the lane's value: pairs, then fours (digits.h's steps).
[[gnu::target("sse4.1"), gnu::always_inline]] [[nodiscard]] inline __m128i four_digit_lanes(
    __m128i digits) noexcept {
  return _mm_madd_epi16(_mm_maddubs_epi16(digits, _mm_set1_epi16(pair_weights)),
                        _mm_set1_epi32(four_weights));
}

// The same for digit values -9..9 that carry their number's sign (pmaddubsw
// takes the weights as its unsigned operand then).
[[gnu::target("sse4.1"), gnu::always_inline]] [[nodiscard]] inline __m128i signed_four_digit_lanes(
    __m128i digits) noexcept {
  return _mm_madd_epi16(_mm_maddubs_epi16(_mm_set1_epi16(pair_weights), digits),
                        _mm_set1_epi32(four_weights));
}

}  // namespace runner_up::detail
#endif
