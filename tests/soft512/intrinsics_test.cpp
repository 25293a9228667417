// The stand-ins of soft512/intrinsics.h where an instruction is easy to get
// subtly wrong, against values worked out by hand from its documented
// operation: which index bits count, lane order, saturation, truncation.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kernels/registry.h"

#ifndef RUNNER_UP_X86_64_KERNELS
#error "the soft512 tests are built for x86-64 only"
#endif

namespace runner_up {
namespace {

template <class T>
std::array<T, 64 / sizeof(T)> lanes_of(__m512i v) {
  return __builtin_bit_cast(std::array<T, 64 / sizeof(T)>, v);
}

template <class T>
__m512i vector_of(const std::array<T, 64 / sizeof(T)>& a) {
  return __builtin_bit_cast(__m512i, a);
}

// Lanes 2i and 2i + 1 from the fields first and second of case i, zero after.
template <class T, class Case>
std::array<T, 64 / sizeof(T)> pairs_of(const std::vector<Case>& cases, T Case::*first,
                                       T Case::*second) {
  std::array<T, 64 / sizeof(T)> lanes{};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    lanes.at(2 * i) = cases[i].*first;
    lanes.at(2 * i + 1) = cases[i].*second;
  }
  return lanes;
}

// Bytes 0..63 in a, 100..163 in b: a picked byte says where it came from.
std::array<std::uint8_t, 64> counting_from(int first) {
  std::array<std::uint8_t, 64> bytes{};
  for (std::size_t i = 0; i < 64; ++i)
    bytes[i] = static_cast<std::uint8_t>(first + static_cast<int>(i));
  return bytes;
}

struct pick_case {
  std::size_t at;      // the output byte
  std::uint8_t index;  // the index byte there
  std::uint8_t from_permutex2var;
  std::uint8_t from_permutexvar;
  std::uint8_t from_shuffle;
};

// Byte at of each result, from a = 0..63 and b = 100..163: permutex2var
// takes bit 6 to choose b, and the low six bits; permutexvar the low six
// bits alone; shuffle the low four within the index's own 16 bytes, and zero
// for bit 7.
TEST(Soft512Intrinsics, BytesPickedByIndex) {
  const std::vector<pick_case> cases = {
      {0, 0x00, 0, 0, 0},     {1, 0x3F, 63, 63, 15},  {2, 0x40, 100, 0, 0},
      {3, 0x7F, 163, 63, 15}, {4, 0x80, 0, 0, 0},     {5, 0xC5, 105, 5, 0},
      {6, 0x85, 5, 5, 0},     {17, 0x03, 3, 3, 19},   {40, 0x4F, 115, 15, 47},
      {47, 0x21, 33, 33, 33}, {63, 0x1F, 31, 31, 63}, {50, 0x7A, 158, 58, 58},
  };
  std::array<std::uint8_t, 64> index{};
  for (const pick_case& c : cases)
    index[c.at] = c.index;
  const __m512i a = vector_of<std::uint8_t>(counting_from(0));
  const __m512i b = vector_of<std::uint8_t>(counting_from(100));
  const __m512i idx = vector_of<std::uint8_t>(index);
  const auto two = lanes_of<std::uint8_t>(_mm512_permutex2var_epi8(a, idx, b));
  const auto one = lanes_of<std::uint8_t>(_mm512_permutexvar_epi8(idx, a));
  const auto shuffled = lanes_of<std::uint8_t>(_mm512_shuffle_epi8(a, idx));
  for (const pick_case& c : cases) {
    EXPECT_EQ(two[c.at], c.from_permutex2var) << "byte " << c.at;
    EXPECT_EQ(one[c.at], c.from_permutexvar) << "byte " << c.at;
    EXPECT_EQ(shuffled[c.at], c.from_shuffle) << "byte " << c.at;
  }
  // Index 0 elsewhere: byte 0 of a, and of each byte's 16 for shuffle.
  EXPECT_EQ(two[20], 0);
  EXPECT_EQ(shuffled[20], 16);
  EXPECT_EQ(shuffled[60], 48);
}

// The bytes of 1..64 that the mask selects, packed from byte 0, zeros after.
TEST(Soft512Intrinsics, CompressPacksSelectedBytesAndZeroesTheRest) {
  struct compress_case {
    std::uint64_t mask;
    std::vector<std::uint8_t> packed;
  };
  std::vector<std::uint8_t> all;
  for (std::uint8_t i = 1; i <= 64; ++i)
    all.push_back(i);
  const std::vector<compress_case> cases = {
      {0, {}},
      {0b1010, {2, 4}},
      {std::uint64_t{1} << 63, {64}},
      {0x8000000000000001U, {1, 64}},
      {0x00000000F0000000U, {29, 30, 31, 32}},
      {~std::uint64_t{0}, all},
  };
  const __m512i a = vector_of<std::uint8_t>(counting_from(1));
  for (const compress_case& c : cases) {
    const auto out = lanes_of<std::uint8_t>(_mm512_maskz_compress_epi8(c.mask, a));
    std::vector<std::uint8_t> expected = c.packed;
    expected.resize(64, 0);
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end()), expected)
        << std::hex << "mask 0x" << c.mask;
  }
}

// Each 16-bit result from its pair of unsigned bytes of a and signed bytes of
// b: saturated, and a's bytes never read as signed.
TEST(Soft512Intrinsics, MaddubsSaturatesUnsignedTimesSigned) {
  struct pair_case {
    std::uint8_t a0, a1;
    std::int8_t b0, b1;
    std::int16_t sum;
  };
  const std::vector<pair_case> cases = {
      {255, 255, 127, 127, 32767},     // 64770
      {255, 255, -128, -128, -32768},  // -65280
      {200, 200, 100, 100, 32767},     // 40000
      {255, 1, 127, -128, 32257},
      {128, 0, -1, 0, -128},  // 128 unsigned, not -128
      {1, 2, 10, 1, 12},      // digits '1' '2' times the kernel's 0x010A
      {9, 9, 10, 1, 99},
  };
  const auto out = lanes_of<std::int16_t>(_mm512_maddubs_epi16(
      vector_of<std::uint8_t>(pairs_of(cases, &pair_case::a0, &pair_case::a1)),
      vector_of<std::int8_t>(pairs_of(cases, &pair_case::b0, &pair_case::b1))));
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(out[i], cases[i].sum) << "word " << i;
  EXPECT_EQ(out[31], 0);
}

// Each 32-bit result from its pair of signed words; the one sum that does
// not fit wraps.
TEST(Soft512Intrinsics, MaddAddsPairsOfSignedProducts) {
  struct pair_case {
    std::int16_t a0, a1, b0, b1;
    std::int32_t sum;
  };
  const std::vector<pair_case> cases = {
      {-32768, -32768, -32768, -32768, -2147483647 - 1},  // 2^31
      {32767, 32767, 32767, 32767, 2147352578},
      {12, 34, 100, 1, 1234},  // two-digit pairs times the kernel's 0x00010064
      {-2, 3, 5, 7, 11},
      {-32768, 0, 1, 0, -32768},
  };
  const auto out = lanes_of<std::int32_t>(
      _mm512_madd_epi16(vector_of<std::int16_t>(pairs_of(cases, &pair_case::a0, &pair_case::a1)),
                        vector_of<std::int16_t>(pairs_of(cases, &pair_case::b0, &pair_case::b1))));
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(out[i], cases[i].sum) << "dword " << i;
}

// Its vectors stay inside a function compiled for AVX2, as the stand-in is
// (a vector passed to it from here would be passed otherwise).
[[gnu::target("avx2")]] std::array<std::int32_t, 8> truncated(
    const std::array<std::int64_t, 8>& in) {
  return __builtin_bit_cast(std::array<std::int32_t, 8>,
                            _mm512_cvtepi64_epi32(__builtin_bit_cast(__m512i, in)));
}

// vpmovqd keeps each lane's low half, in lane order, and does not saturate.
TEST(Soft512Intrinsics, CvtEpi64Epi32Truncates) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "the stand-in is compiled for AVX2";
  const std::array<std::int64_t, 8> in = {
      0x100000005, -1, 0x80000000, -2147483649LL, 2147483647, 0x123456789ABCDEF0, 0, -7};
  const std::array<std::int32_t, 8> expected = {
      5, -1, -2147483647 - 1, 2147483647, 2147483647, -1698898192, 0, -7};
  EXPECT_EQ(truncated(in), expected);
}

// Without this the kernel tests here would all skip, and the differential
// tests leave the kernel out, if its support check stopped counting the
// stand-ins' target: the build would pass without running the code.
TEST(Soft512Build, TheAvx512KernelRunsAndIsChosen) {
  if (!__builtin_cpu_supports("avx2")) GTEST_SKIP() << "the stand-ins' target needs AVX2";
  EXPECT_EQ(kernel_for(kernel::avx512).kind, kernel::avx512);
  EXPECT_EQ(best_kernel(), kernel::avx512);
}

}  // namespace
}  // namespace runner_up
