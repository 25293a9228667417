// Portable stand-ins for the AVX-512 intrinsics that the avx512 kernel uses,
// each written from its instruction's documented operation, so that the
// kernel's code runs for correctness on a processor without AVX-512 (and
// where valgrind and qemu cannot run it). Only the soft512 test build
// force-includes this header (-include); there the kernel is compiled for
// RUNNER_UP_AVX512_TARGET below, which has no AVX-512, so an intrinsic that
// the kernel starts to use and this header lacks fails to compile, as GCC's
// and clang's own AVX-512 functions cannot inline into it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

// <immintrin.h>, included the kernels' way, before the names below hide its own.
#include "kernels/x86.h"

#ifdef RUNNER_UP_X86_64_KERNELS

// What avx512f implies, without the EVEX instructions: AVX2 for the 256-bit
// stores and conversions the kernel keeps, and the rest of its own target.
#define RUNNER_UP_AVX512_TARGET "avx2,bmi,bmi2,popcnt,sse4.1"

// Every function here that takes or gives a vector is inlined, and makes its
// vectors with the builtin, not through std::bit_cast (a call at -O0), so that
// no vector crosses a call: clang passes a 512-bit vector by the features of
// each function (two ymm registers with AVX, four xmm without), and a call
// from the kernel's AVX2 code to a function without would garble it.
namespace runner_up::soft512 {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

// A vector as its lanes of T, lane 0 at the lowest address (x86-64 is
// little-endian), and back.
template <class T, class V>
[[gnu::always_inline, nodiscard]] inline std::array<T, sizeof(V) / sizeof(T)> lanes(V v) noexcept {
  return __builtin_bit_cast(std::array<T, sizeof(V) / sizeof(T)>, v);
}

template <class V, class T, std::size_t N>
[[gnu::always_inline, nodiscard]] inline V vector_of(const std::array<T, N>& a) noexcept {
  return __builtin_bit_cast(V, a);
}

// Bit i of mask k: whether lane i is written (the others merge or zero).
[[nodiscard]] constexpr bool bit(u64 k, std::size_t i) noexcept {
  return ((k >> i) & 1) != 0;
}

// Lane by lane, in lanes of unsigned T so that sums and differences wrap.
template <class T, class F>
[[gnu::always_inline, nodiscard]] inline __m512i each(__m512i a, __m512i b, F f) noexcept {
  auto x = lanes<T>(a);
  const auto y = lanes<T>(b);
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = static_cast<T>(f(x[i], y[i]));
  return vector_of<__m512i>(x);
}

// f's lanes where k has a bit, src's (merging) elsewhere.
template <class T>
[[gnu::always_inline, nodiscard]] inline __m512i merge(__m512i src, u64 k, __m512i f) noexcept {
  auto out = lanes<T>(src);
  const auto computed = lanes<T>(f);
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (bit(k, i)) out[i] = computed[i];
  }
  return vector_of<__m512i>(out);
}

template <class T, class F>
[[gnu::always_inline, nodiscard]] inline u64 compare(__m512i a, __m512i b, F f) noexcept {
  const auto x = lanes<T>(a);
  const auto y = lanes<T>(b);
  u64 k = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (f(x[i], y[i])) k |= u64{1} << i;
  }
  return k;
}

template <class T>
[[gnu::always_inline, nodiscard]] inline __m512i broadcast(T value) noexcept {
  std::array<T, 64 / sizeof(T)> out;
  out.fill(value);
  return vector_of<__m512i>(out);
}

// vmovdqa64 faults on an address that is not 64-byte aligned: so does this.
[[gnu::always_inline, nodiscard]] inline __m512i load_si512(const void* p) noexcept {
  if (reinterpret_cast<std::uintptr_t>(p) % 64 != 0) {
    std::fputs("soft512: _mm512_load_si512 from an address not 64-byte aligned\n", stderr);
    std::abort();
  }
  std::array<u8, 64> bytes;
  std::memcpy(bytes.data(), p, 64);
  return vector_of<__m512i>(bytes);
}

[[gnu::always_inline, nodiscard]] inline __m512i loadu_si512(const void* p) noexcept {
  std::array<u8, 64> bytes;
  std::memcpy(bytes.data(), p, 64);
  return vector_of<__m512i>(bytes);
}

[[gnu::always_inline]] inline void storeu_si512(void* p, __m512i a) noexcept {
  const auto bytes = lanes<u8>(a);
  std::memcpy(p, bytes.data(), 64);
}

[[gnu::always_inline, nodiscard]] inline __m512i setzero_si512() noexcept {
  return broadcast<u64>(0);
}
[[gnu::always_inline, nodiscard]] inline __m512i set1_epi8(char a) noexcept {
  return broadcast(static_cast<u8>(a));
}
[[gnu::always_inline, nodiscard]] inline __m512i set1_epi16(short a) noexcept {
  return broadcast(static_cast<u16>(a));
}
[[gnu::always_inline, nodiscard]] inline __m512i set1_epi32(int a) noexcept {
  return broadcast(static_cast<u32>(a));
}
[[gnu::always_inline, nodiscard]] inline __m512i set1_epi64(long long a) noexcept {
  return broadcast(static_cast<u64>(a));
}

inline constexpr auto plus = [](auto x, auto y) { return x + y; };
inline constexpr auto minus = [](auto x, auto y) { return x - y; };

[[gnu::always_inline, nodiscard]] inline __m512i add_epi8(__m512i a, __m512i b) noexcept {
  return each<u8>(a, b, plus);
}
[[gnu::always_inline, nodiscard]] inline __m512i sub_epi8(__m512i a, __m512i b) noexcept {
  return each<u8>(a, b, minus);
}
[[gnu::always_inline, nodiscard]] inline __m512i sub_epi16(__m512i a, __m512i b) noexcept {
  return each<u16>(a, b, minus);
}
[[gnu::always_inline, nodiscard]] inline __m512i add_epi64(__m512i a, __m512i b) noexcept {
  return each<u64>(a, b, plus);
}
[[gnu::always_inline, nodiscard]] inline __m512i and_si512(__m512i a, __m512i b) noexcept {
  return each<u64>(a, b, [](u64 x, u64 y) { return x & y; });
}

[[gnu::always_inline, nodiscard]] inline __m512i mask_sub_epi8(__m512i src, __mmask64 k, __m512i a,
                                                               __m512i b) noexcept {
  return merge<u8>(src, k, sub_epi8(a, b));
}
[[gnu::always_inline, nodiscard]] inline __m512i maskz_sub_epi8(__mmask64 k, __m512i a,
                                                                __m512i b) noexcept {
  return merge<u8>(setzero_si512(), k, sub_epi8(a, b));
}
[[gnu::always_inline, nodiscard]] inline __m512i mask_sub_epi16(__m512i src, __mmask32 k, __m512i a,
                                                                __m512i b) noexcept {
  return merge<u16>(src, k, sub_epi16(a, b));
}
[[gnu::always_inline, nodiscard]] inline __m512i mask_sub_epi32(__m512i src, __mmask16 k, __m512i a,
                                                                __m512i b) noexcept {
  return merge<u32>(src, k, each<u32>(a, b, minus));
}
[[gnu::always_inline, nodiscard]] inline __m512i mask_add_epi64(__m512i src, __mmask8 k, __m512i a,
                                                                __m512i b) noexcept {
  return merge<u64>(src, k, add_epi64(a, b));
}
[[gnu::always_inline, nodiscard]] inline __m512i mask_sub_epi64(__m512i src, __mmask8 k, __m512i a,
                                                                __m512i b) noexcept {
  return merge<u64>(src, k, each<u64>(a, b, minus));
}
[[gnu::always_inline, nodiscard]] inline __m512i mask_set1_epi8(__m512i src, __mmask64 k,
                                                                char a) noexcept {
  return merge<u8>(src, k, set1_epi8(a));
}

// A count above the lane's last bit (of imm8's low byte) clears the lane.
[[gnu::always_inline, nodiscard]] inline __m512i srli_epi16(__m512i a, unsigned int imm8) noexcept {
  const unsigned count = imm8 & 0xFFU;
  return each<u16>(a, a, [count](u16 x, u16) { return count > 15 ? 0 : x >> count; });
}
[[gnu::always_inline, nodiscard]] inline __m512i srli_epi64(__m512i a, unsigned int imm8) noexcept {
  const unsigned count = imm8 & 0xFFU;
  return each<u64>(a, a, [count](u64 x, u64) { return count > 63 ? 0 : x >> count; });
}

[[gnu::always_inline, nodiscard]] inline __mmask64 cmpeq_epi8_mask(__m512i a, __m512i b) noexcept {
  return compare<u8>(a, b, [](u8 x, u8 y) { return x == y; });
}
[[gnu::always_inline, nodiscard]] inline __mmask64 cmple_epu8_mask(__m512i a, __m512i b) noexcept {
  return compare<u8>(a, b, [](u8 x, u8 y) { return x <= y; });
}
[[gnu::always_inline, nodiscard]] inline __mmask64 cmpgt_epu8_mask(__m512i a, __m512i b) noexcept {
  return compare<u8>(a, b, [](u8 x, u8 y) { return x > y; });
}
[[gnu::always_inline, nodiscard]] inline __mmask64 cmpge_epu8_mask(__m512i a, __m512i b) noexcept {
  return compare<u8>(a, b, [](u8 x, u8 y) { return x >= y; });
}
[[gnu::always_inline, nodiscard]] inline __mmask32 cmpeq_epi16_mask(__m512i a, __m512i b) noexcept {
  return static_cast<__mmask32>(compare<u16>(a, b, [](u16 x, u16 y) { return x == y; }));
}
[[gnu::always_inline, nodiscard]] inline __mmask8 cmpgt_epu64_mask(__m512i a, __m512i b) noexcept {
  return static_cast<__mmask8>(compare<u64>(a, b, [](u64 x, u64 y) { return x > y; }));
}

// vpshufb: within each 16-byte lane, the byte of a that b's low four bits
// pick; zero where b's byte has its top bit set.
[[gnu::always_inline, nodiscard]] inline __m512i shuffle_epi8(__m512i a, __m512i b) noexcept {
  const auto table = lanes<u8>(a);
  const auto index = lanes<u8>(b);
  std::array<u8, 64> out{};
  for (std::size_t i = 0; i < 64; ++i) {
    if ((index[i] & 0x80) == 0) out[i] = table[(i & ~std::size_t{15}) | (index[i] & 15U)];
  }
  return vector_of<__m512i>(out);
}

// vpermb: any byte of a, by the low six bits of idx's byte.
[[gnu::always_inline, nodiscard]] inline __m512i permutexvar_epi8(__m512i idx, __m512i a) noexcept {
  const auto table = lanes<u8>(a);
  const auto index = lanes<u8>(idx);
  std::array<u8, 64> out{};
  for (std::size_t i = 0; i < 64; ++i)
    out[i] = table[index[i] & 63U];
  return vector_of<__m512i>(out);
}

// vpermt2b: any byte of a (bit 6 of idx's byte clear) or b (set), by the low
// six bits; bit 7 is not looked at.
[[gnu::always_inline, nodiscard]] inline __m512i permutex2var_epi8(__m512i a, __m512i idx,
                                                                   __m512i b) noexcept {
  const auto low = lanes<u8>(a);
  const auto high = lanes<u8>(b);
  const auto index = lanes<u8>(idx);
  std::array<u8, 64> out{};
  for (std::size_t i = 0; i < 64; ++i)
    out[i] = ((index[i] & 64U) != 0 ? high : low)[index[i] & 63U];
  return vector_of<__m512i>(out);
}

// vpcompressb, zeroing: the bytes of a that k selects, in order, from byte
// 0 on; the bytes after them zero.
[[gnu::always_inline, nodiscard]] inline __m512i maskz_compress_epi8(__mmask64 k,
                                                                     __m512i a) noexcept {
  const auto in = lanes<u8>(a);
  std::array<u8, 64> out{};
  std::size_t n = 0;
  for (std::size_t i = 0; i < 64; ++i) {
    if (bit(k, i)) out[n++] = in[i];
  }
  return vector_of<__m512i>(out);
}

[[nodiscard]] constexpr std::int16_t saturate16(int x) noexcept {
  return static_cast<std::int16_t>(x < -32768 ? -32768 : x > 32767 ? 32767 : x);
}

// vpmaddubsw: unsigned bytes of a times signed bytes of b, each pair of
// products added into a signed 16-bit word with saturation.
[[gnu::always_inline, nodiscard]] inline __m512i maddubs_epi16(__m512i a, __m512i b) noexcept {
  const auto x = lanes<u8>(a);
  const auto y = lanes<std::int8_t>(b);
  std::array<std::int16_t, 32> out{};
  for (std::size_t i = 0; i < 32; ++i) {
    out[i] = saturate16(x[2 * i] * y[2 * i] + x[2 * i + 1] * y[2 * i + 1]);
  }
  return vector_of<__m512i>(out);
}

// vpmaddwd: signed words multiplied, each pair of products added into a
// 32-bit lane; the one sum that does not fit (two of -32768 * -32768) wraps
// to -2^31.
[[gnu::always_inline, nodiscard]] inline __m512i madd_epi16(__m512i a, __m512i b) noexcept {
  const auto x = lanes<std::int16_t>(a);
  const auto y = lanes<std::int16_t>(b);
  std::array<u32, 16> out{};
  for (std::size_t i = 0; i < 16; ++i) {
    const std::int64_t sum =
        std::int64_t{x[2 * i]} * y[2 * i] + std::int64_t{x[2 * i + 1]} * y[2 * i + 1];
    out[i] = static_cast<u32>(sum);
  }
  return vector_of<__m512i>(out);
}

// vpmuludq: the low 32 bits of each 64-bit lane, unsigned, multiplied to 64 bits.
[[gnu::always_inline, nodiscard]] inline __m512i mul_epu32(__m512i a, __m512i b) noexcept {
  return each<u64>(a, b, [](u64 x, u64 y) { return (x & 0xFFFFFFFFU) * (y & 0xFFFFFFFFU); });
}

// vpmovzxbd: the 16 bytes, zero-extended to 32 bits.
[[gnu::always_inline, nodiscard]] inline __m512i cvtepu8_epi32(__m128i a) noexcept {
  const auto in = lanes<u8>(a);
  std::array<u32, 16> out{};
  for (std::size_t i = 0; i < 16; ++i)
    out[i] = in[i];
  return vector_of<__m512i>(out);
}

[[gnu::always_inline, nodiscard]] inline __m128i castsi512_si128(__m512i a) noexcept {
  const auto in = lanes<u64>(a);
  return vector_of<__m128i>(std::array<u64, 2>{in[0], in[1]});
}

// vextracti32x4: the 128 bits that imm8's low two bits number.
[[gnu::always_inline, nodiscard]] inline __m128i extracti32x4_epi32(__m512i a, int imm8) noexcept {
  const auto in = lanes<u64>(a);
  const auto at = 2 * (static_cast<unsigned>(imm8) & 3U);
  return vector_of<__m128i>(std::array<u64, 2>{in[at], in[at + 1]});
}

// The stand-ins that take or give a 256-bit vector are compiled for AVX2, as
// the kernel that calls them is: clang refuses even an inlined call that
// passes one between a function with AVX and one without.

// vpmovsxwd: the 16 words, sign-extended to 32 bits.
[[gnu::target("avx2"), gnu::always_inline, nodiscard]] inline __m512i cvtepi16_epi32(
    __m256i a) noexcept {
  const auto in = __builtin_bit_cast(std::array<std::int16_t, 16>, a);
  std::array<std::int32_t, 16> out{};
  for (std::size_t i = 0; i < 16; ++i)
    out[i] = in[i];
  return vector_of<__m512i>(out);
}

// vpmovqd: each 64-bit lane truncated to its low 32 bits (no saturation).
[[gnu::target("avx2"), gnu::always_inline, nodiscard]] inline __m256i cvtepi64_epi32(
    __m512i a) noexcept {
  const auto in = lanes<u64>(a);
  std::array<u32, 8> out{};
  for (std::size_t i = 0; i < 8; ++i)
    out[i] = static_cast<u32>(in[i]);
  return __builtin_bit_cast(__m256i, out);
}

[[gnu::target("avx2"), gnu::always_inline, nodiscard]] inline __m256i castsi512_si256(
    __m512i a) noexcept {
  const auto in = lanes<u64>(a);
  return __builtin_bit_cast(__m256i, (std::array<u64, 4>{in[0], in[1], in[2], in[3]}));
}

// vextracti64x4: the 256 bits that imm8's low bit numbers.
[[gnu::target("avx2"), gnu::always_inline, nodiscard]] inline __m256i extracti64x4_epi64(
    __m512i a, int imm8) noexcept {
  const auto in = lanes<u64>(a);
  const auto at = 4 * (static_cast<unsigned>(imm8) & 1U);
  return __builtin_bit_cast(__m256i,
                            (std::array<u64, 4>{in[at], in[at + 1], in[at + 2], in[at + 3]}));
}

// The kernel's supported() asks for AVX-512's features: here they stand for
// AVX2, which the target above needs; any other feature is the processor's.
[[nodiscard]] constexpr bool counts_as_supported(std::string_view feature, bool has_feature,
                                                 bool has_avx2) noexcept {
  return feature.starts_with("avx512") ? has_avx2 : has_feature;
}

}  // namespace runner_up::soft512

// GCC's and clang's names, some of them macros in builds without -O, made
// to name the stand-ins.
#define RUNNER_UP_SOFT512(name) ::runner_up::soft512::name
#undef _mm512_load_si512
#define _mm512_load_si512 RUNNER_UP_SOFT512(load_si512)
#undef _mm512_loadu_si512
#define _mm512_loadu_si512 RUNNER_UP_SOFT512(loadu_si512)
#undef _mm512_storeu_si512
#define _mm512_storeu_si512 RUNNER_UP_SOFT512(storeu_si512)
#undef _mm512_setzero_si512
#define _mm512_setzero_si512 RUNNER_UP_SOFT512(setzero_si512)
#undef _mm512_set1_epi8
#define _mm512_set1_epi8 RUNNER_UP_SOFT512(set1_epi8)
#undef _mm512_set1_epi16
#define _mm512_set1_epi16 RUNNER_UP_SOFT512(set1_epi16)
#undef _mm512_set1_epi32
#define _mm512_set1_epi32 RUNNER_UP_SOFT512(set1_epi32)
#undef _mm512_set1_epi64
#define _mm512_set1_epi64 RUNNER_UP_SOFT512(set1_epi64)
#undef _mm512_add_epi8
#define _mm512_add_epi8 RUNNER_UP_SOFT512(add_epi8)
#undef _mm512_sub_epi8
#define _mm512_sub_epi8 RUNNER_UP_SOFT512(sub_epi8)
#undef _mm512_sub_epi16
#define _mm512_sub_epi16 RUNNER_UP_SOFT512(sub_epi16)
#undef _mm512_add_epi64
#define _mm512_add_epi64 RUNNER_UP_SOFT512(add_epi64)
#undef _mm512_and_si512
#define _mm512_and_si512 RUNNER_UP_SOFT512(and_si512)
#undef _mm512_mask_sub_epi8
#define _mm512_mask_sub_epi8 RUNNER_UP_SOFT512(mask_sub_epi8)
#undef _mm512_maskz_sub_epi8
#define _mm512_maskz_sub_epi8 RUNNER_UP_SOFT512(maskz_sub_epi8)
#undef _mm512_mask_sub_epi16
#define _mm512_mask_sub_epi16 RUNNER_UP_SOFT512(mask_sub_epi16)
#undef _mm512_mask_sub_epi32
#define _mm512_mask_sub_epi32 RUNNER_UP_SOFT512(mask_sub_epi32)
#undef _mm512_mask_add_epi64
#define _mm512_mask_add_epi64 RUNNER_UP_SOFT512(mask_add_epi64)
#undef _mm512_mask_sub_epi64
#define _mm512_mask_sub_epi64 RUNNER_UP_SOFT512(mask_sub_epi64)
#undef _mm512_mask_set1_epi8
#define _mm512_mask_set1_epi8 RUNNER_UP_SOFT512(mask_set1_epi8)
#undef _mm512_srli_epi16
#define _mm512_srli_epi16 RUNNER_UP_SOFT512(srli_epi16)
#undef _mm512_srli_epi64
#define _mm512_srli_epi64 RUNNER_UP_SOFT512(srli_epi64)
#undef _mm512_cmpeq_epi8_mask
#define _mm512_cmpeq_epi8_mask RUNNER_UP_SOFT512(cmpeq_epi8_mask)
#undef _mm512_cmple_epu8_mask
#define _mm512_cmple_epu8_mask RUNNER_UP_SOFT512(cmple_epu8_mask)
#undef _mm512_cmpgt_epu8_mask
#define _mm512_cmpgt_epu8_mask RUNNER_UP_SOFT512(cmpgt_epu8_mask)
#undef _mm512_cmpge_epu8_mask
#define _mm512_cmpge_epu8_mask RUNNER_UP_SOFT512(cmpge_epu8_mask)
#undef _mm512_cmpeq_epi16_mask
#define _mm512_cmpeq_epi16_mask RUNNER_UP_SOFT512(cmpeq_epi16_mask)
#undef _mm512_cmpgt_epu64_mask
#define _mm512_cmpgt_epu64_mask RUNNER_UP_SOFT512(cmpgt_epu64_mask)
#undef _mm512_shuffle_epi8
#define _mm512_shuffle_epi8 RUNNER_UP_SOFT512(shuffle_epi8)
#undef _mm512_permutexvar_epi8
#define _mm512_permutexvar_epi8 RUNNER_UP_SOFT512(permutexvar_epi8)
#undef _mm512_permutex2var_epi8
#define _mm512_permutex2var_epi8 RUNNER_UP_SOFT512(permutex2var_epi8)
#undef _mm512_maskz_compress_epi8
#define _mm512_maskz_compress_epi8 RUNNER_UP_SOFT512(maskz_compress_epi8)
#undef _mm512_maddubs_epi16
#define _mm512_maddubs_epi16 RUNNER_UP_SOFT512(maddubs_epi16)
#undef _mm512_madd_epi16
#define _mm512_madd_epi16 RUNNER_UP_SOFT512(madd_epi16)
#undef _mm512_mul_epu32
#define _mm512_mul_epu32 RUNNER_UP_SOFT512(mul_epu32)
#undef _mm512_cvtepu8_epi32
#define _mm512_cvtepu8_epi32 RUNNER_UP_SOFT512(cvtepu8_epi32)
#undef _mm512_cvtepi16_epi32
#define _mm512_cvtepi16_epi32 RUNNER_UP_SOFT512(cvtepi16_epi32)
#undef _mm512_cvtepi64_epi32
#define _mm512_cvtepi64_epi32 RUNNER_UP_SOFT512(cvtepi64_epi32)
#undef _mm512_castsi512_si128
#define _mm512_castsi512_si128 RUNNER_UP_SOFT512(castsi512_si128)
#undef _mm512_castsi512_si256
#define _mm512_castsi512_si256 RUNNER_UP_SOFT512(castsi512_si256)
#undef _mm512_extracti32x4_epi32
#define _mm512_extracti32x4_epi32 RUNNER_UP_SOFT512(extracti32x4_epi32)
#undef _mm512_extracti64x4_epi64
#define _mm512_extracti64x4_epi64 RUNNER_UP_SOFT512(extracti64x4_epi64)

// The builtin itself inside the macro: a macro does not expand its own name.
#define __builtin_cpu_supports(feature)                                               \
  ::runner_up::soft512::counts_as_supported(feature, __builtin_cpu_supports(feature), \
                                            __builtin_cpu_supports("avx2"))

#endif
