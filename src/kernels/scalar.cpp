#include "kernels/scalar.h"

#include "kernels/generic/read_half.h"
#include "kernels/read_loops.h"

namespace runner_up {

// The runs of short numbers read before the data, into the front padding.
static_assert(reader::front_padding >= short_runs_reach_back);

token_status read_half_scalar(reader& in, participant_list& list, std::int64_t count) {
  return read_half_with<scalar_kernel>(in, list, count);
}

}  // namespace runner_up
