#include "kernels/scalar.h"

#include "kernels/generic/read_half.h"
#include "kernels/read_loops.h"

namespace runner_up {

token_status read_half_scalar(reader& in, participant_list& list, std::int64_t count) {
  return read_half_with<scalar_kernel>(in, list, count);
}

}  // namespace runner_up
