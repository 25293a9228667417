#include "kernels/avx2.h"

#ifdef RUNNER_UP_X86_64_KERNELS
#include "kernels/generic/read_half.h"
#include "kernels/read_loops.h"

namespace runner_up {

// Flattened, so that everything the loop calls is compiled for AVX2 inside
// it, and no AVX code leaks into the shared inline functions.
[[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::flatten]] token_status read_half_avx2(
    reader& in, participant_list& list, std::int64_t count) {
  return read_half_with<avx2_kernel>(in, list, count);
}

}  // namespace runner_up
#endif
