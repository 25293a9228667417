// What the x86-64 kernels share: <immintrin.h>, included once and quietly, and
// the lookup table that finds spaces.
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

#include "parse.h"

namespace runner_up::detail {

// For each low nibble the space that has it (no two spaces share one), 0
// where none has, in each 16 bytes: a byte is a space exactly when a pshufb
// lookup by it gives it back (and 0, whose nibble finds ' ', never is). A
// byte with its high bit set looks up 0.
struct space_nibbles_table {
  alignas(64) std::array<char, 64> bytes;
};

constexpr space_nibbles_table make_space_nibbles() {
  space_nibbles_table t{};
  for (std::size_t c = 0; c < 128; ++c) {
    if (!is_space(static_cast<unsigned char>(c))) continue;
    for (std::size_t lane = 0; lane < t.bytes.size(); lane += 16)
      t.bytes[lane + (c & 15)] = static_cast<char>(c);
  }
  return t;
}

inline constexpr space_nibbles_table space_nibbles = make_space_nibbles();

}  // namespace runner_up::detail
#endif
