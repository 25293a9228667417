#include "kernels/registry.h"

#include <array>

#include "kernels/avx2.h"
#include "kernels/avx512.h"
#include "kernels/scalar.h"
#include "kernels/sse41.h"

namespace runner_up {

namespace {

// Whether dispatch may choose a row's kernel.
enum class dispatch : bool { never, may_choose };

template <kernel_pieces Kernel>
constexpr kernel_entry entry_of(kernel kind, decltype(kernel_entry::read_half) read_half,
                                dispatch choice) {
  return {kind, Kernel::name, Kernel::supported, choice == dispatch::may_choose, read_half};
}

// A row for each kernel, the fastest last, and whether dispatch may choose
// it (see HACKING.md, "Adding a kernel", for the rest a kernel needs).
constexpr std::array table = {
    entry_of<scalar_kernel>(kernel::scalar, read_half_scalar, dispatch::may_choose),
#ifdef RUNNER_UP_X86_64_KERNELS
    entry_of<sse41_kernel>(kernel::sse41, read_half_sse41, dispatch::may_choose),
    entry_of<avx2_kernel>(kernel::avx2, read_half_avx2, dispatch::may_choose),
    entry_of<avx512_kernel>(kernel::avx512, read_half_avx512, dispatch::may_choose),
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

const kernel_entry& dispatch_among(std::span<const kernel_entry> rows) noexcept {
  const kernel_entry* chosen = rows.data();
  for (const kernel_entry& k : rows) {
    if (k.dispatchable && k.supported()) chosen = &k;
  }
  return *chosen;
}

kernel best_kernel() noexcept {
  return dispatch_among(table).kind;
}

}  // namespace runner_up
