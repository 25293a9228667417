// The kernels' read loops, one for each instruction set, each compiled for
// its target in the kernel's own source; the registry's table names them.
#pragma once

#include <cstdint>

namespace runner_up {

class participant_list;
class reader;
enum class token_status;

// Each appends up to `count` participants to the list, numbered on from its
// last, and stops at the first rating that fails, returning its status.
token_status read_half_scalar(reader& in, participant_list& list, std::int64_t count);
token_status read_half_sse41(reader& in, participant_list& list, std::int64_t count);
token_status read_half_avx2(reader& in, participant_list& list, std::int64_t count);
token_status read_half_avx512(reader& in, participant_list& list, std::int64_t count);

}  // namespace runner_up
