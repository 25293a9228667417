#include "kernels/sse41.h"

#ifdef RUNNER_UP_X86_64_KERNELS
#include "kernels/generic/read_half.h"
#include "kernels/read_loops.h"

namespace runner_up {

// The runs of short numbers read before the data, into the front padding.
static_assert(reader::front_padding >= short_runs_reach_back);

// Compiled for SSE4.1 as a whole, so that the kernel inlines into the loop.
[[gnu::target("sse4.1")]] token_status read_half_sse41(reader& in, participant_list& list,
                                                       std::int64_t count) {
  return read_half_with<sse41_kernel>(in, list, count);
}

}  // namespace runner_up
#endif
