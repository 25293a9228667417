// What the x86-64 kernels share: <immintrin.h>, included once and quietly.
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
#endif
