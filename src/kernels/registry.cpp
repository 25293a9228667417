/*
 * Builds a constant table at compile time, one row per kernel, and answers queries from it. A
 * kernel_set keeps pointers to the rows that this processor supports, in table order. best_kernel
 * takes the last of them, so the order of the rows decides the choice.
 */
#include "kernels/registry.h"

#include <array>

#include "kernels/avx2.h"
#include "kernels/avx512.h"
#include "kernels/scalar.h"
#include "kernels/sse41.h"

namespace runner_up {

namespace {

template <kernel_pieces Kernel>
constexpr kernel_entry entry_of(kernel kind, decltype(kernel_entry::read_half) read_half) {
  kernel_entry entry{kind,    Kernel::name, Kernel::supported, read_half, Kernel::parse,
                     nullptr, nullptr,      nullptr,           0,         nullptr};
  // Tested by name, since no concept in kernel.h requires it: scalar_kernel has none and keeps the
  // null.
  if constexpr (requires { Kernel::parse_padded; }) entry.parse_padded = Kernel::parse_padded;
  if constexpr (Kernel::blocks) {
    entry.spaces = Kernel::spaces;
    if constexpr (Kernel::whole_blocks) {
      entry.parse_block = Kernel::parse_block;
      entry.block_reads = Kernel::block_reads;
      if constexpr (requires { Kernel::parse_spaced_block; }) {
        entry.parse_spaced_block = Kernel::parse_spaced_block;
      }
    }
  }
  return entry;
}

// A row for each kernel, the fastest last: its header and its read loop's
// file (kernels/NAME.h, kernels/NAME.cpp) are all the rest a kernel needs.
constexpr std::array table = {
    entry_of<scalar_kernel>(kernel::scalar, read_half_scalar),
#ifdef RUNNER_UP_X86_64_KERNELS
    entry_of<sse41_kernel>(kernel::sse41, read_half_sse41),
    entry_of<avx2_kernel>(kernel::avx2, read_half_avx2),
    entry_of<avx512_kernel>(kernel::avx512, read_half_avx512),
#endif
};

}  // namespace

std::span<const kernel_entry> all_kernels() noexcept {
  return table;
}

// The scalar row is always supported, so count_ ends at 1 or more, which fastest() needs to index
// count_ - 1.
kernel_set::kernel_set() noexcept {
  static_assert(table.size() <= capacity);
  for (const kernel_entry& k : table) {
    if (k.supported()) entries_[count_++] = &k;
  }
}

const kernel_entry& kernel_for(kernel k) noexcept {
  for (const kernel_entry& e : table) {
    if (e.kind == k && e.supported()) return e;
  }
  // Row 0 must stay a kernel that runs everywhere, as nothing checks it here.
  return table[0];
}

kernel best_kernel() noexcept {
  return available_kernels().fastest().kind;
}

}  // namespace runner_up
