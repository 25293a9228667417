// The kernels that read ratings, in one table: dispatch, the list of what
// this processor runs, and the tests all use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "kernels/kernel.h"
#include "kernels/read_loops.h"

namespace runner_up {

struct kernel_entry {
  kernel kind;
  std::string_view name;
  bool (*supported)() noexcept;
  // Whether dispatch may choose it where the processor runs it: a kernel
  // that only tests or runner-up-with ask for by name has false.
  bool dispatchable;
  // One of read_loops.h.
  token_status (*read_half)(reader& in, participant_list& list, std::int64_t count);
};

// Every kernel built into the program, the portable one first and the
// fastest last, whether or not this processor runs it.
[[nodiscard]] std::span<const kernel_entry> all_kernels() noexcept;

// The kernels that this processor runs, in the same order: an iterable
// value that allocates nothing.
class kernel_set {
 public:
  kernel_set() noexcept;
  [[nodiscard]] const kernel_entry* const* begin() const noexcept { return entries_; }
  [[nodiscard]] const kernel_entry* const* end() const noexcept { return entries_ + count_; }

 private:
  static constexpr std::size_t capacity = 8;
  const kernel_entry* entries_[capacity] = {};
  std::size_t count_ = 0;
};

[[nodiscard]] inline kernel_set available_kernels() noexcept {
  return {};
}

// What dispatch chooses among rows in the table's order: the last that the
// processor runs and that dispatch may choose, else the first.
[[nodiscard]] const kernel_entry& dispatch_among(std::span<const kernel_entry> rows) noexcept;

// The entry of a kernel; a kernel that this processor lacks gives the
// portable one.
[[nodiscard]] const kernel_entry& kernel_for(kernel k) noexcept;
[[nodiscard]] kernel best_kernel() noexcept;

}  // namespace runner_up
