/*
 * Instantiates the shared read loop for AVX-512; without the x86-64 kernels it compiles to
 * nothing.
 */
#include "kernels/avx512.h"

#ifdef RUNNER_UP_X86_64_KERNELS
#include "kernels/generic/read_half.h"
#include "kernels/read_loops.h"

namespace runner_up {

// Flattened, as avx2.cpp's loop is.
[[gnu::target(RUNNER_UP_AVX512_TARGET), gnu::flatten]] token_status read_half_avx512(
    reader& in, participant_list& list, std::int64_t count) {
  // Call only where avx512_kernel::supported() holds: other CPUs may fault on these instructions.
  return read_half_with<avx512_kernel>(in, list, count);
}

}  // namespace runner_up
#endif
