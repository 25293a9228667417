// The read loop of one kernel, written once: each kernels/*.cpp instantiates
// it in a function compiled for its instruction set.
#pragma once

#include <cstdint>

#include "input/reader.h"
#include "kernels/generic/block_scan.h"
#include "kernels/generic/list_appender.h"
#include "kernels/kernel.h"
#include "storage/participant_list.h"

namespace runner_up {

// Appends up to `count` participants to the list, numbered on from its last,
// and stops at the first rating that fails, returning its status. The kernel,
// the block reader and the list inline into one loop.
template <kernel_pieces Kernel>
[[gnu::always_inline]] inline token_status read_half_with(reader& in, participant_list& list,
                                                          std::int64_t count) {
  list_appender append(list);
  const token_status status = block_scan::read_many<Kernel>(in, count, append);
  append.flush();
  return status;
}

}  // namespace runner_up
