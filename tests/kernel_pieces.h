// Each kernel's pieces for the tests to hold against each other and against
// the portable parser, taken from the kernel's type as the registry takes its
// read loop: the registry's rows carry only what the program uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "kernels/avx2.h"
#include "kernels/avx512.h"
#include "kernels/kernel.h"
#include "kernels/registry.h"
#include "kernels/scalar.h"
#include "kernels/sse41.h"

namespace runner_up::testing {

// A row of the registry with the kernel's parsers: spaces is null for a
// kernel that reads no blocks, parse_block for one that reads no whole
// blocks, parse_padded and parse_spaced_block for one without that parser.
struct kernel_under_test {
  kernel kind;
  std::string_view name;
  bool (*supported)() noexcept;
  decltype(kernel_entry::read_half) read_half;
  const char* (*parse)(const char* first, const char* last, std::int32_t& value) noexcept;
  const char* (*parse_padded)(const char* first, const char* last, std::int32_t& value) noexcept;
  std::uint64_t (*spaces)(const char* p) noexcept;
  block_numbers (*parse_block)(const char* block, std::uint64_t after_end,
                               std::int32_t* values) noexcept;
  std::ptrdiff_t block_reads;  // how far parse_block reads from a block's start
  block_numbers (*parse_spaced_block)(const char* block, std::uint64_t after_end,
                                      std::int32_t* values) noexcept;
};

// The registry's row of `kind`, with the pieces of Kernel.
template <kernel_pieces Kernel>
kernel_under_test under_test(kernel kind) {
  const kernel_entry* row = nullptr;
  for (const kernel_entry& e : all_kernels()) {
    if (e.kind == kind) row = &e;
  }
  kernel_under_test k{kind,
                      Kernel::name,
                      Kernel::supported,
                      row ? row->read_half : nullptr,
                      Kernel::parse,
                      nullptr,
                      nullptr,
                      nullptr,
                      0,
                      nullptr};
  if constexpr (has_parse_padded<Kernel>) k.parse_padded = Kernel::parse_padded;
  if constexpr (Kernel::blocks) {
    k.spaces = Kernel::spaces;
    if constexpr (Kernel::whole_blocks) {
      k.parse_block = Kernel::parse_block;
      k.block_reads = Kernel::block_reads;
      if constexpr (has_parse_spaced_block<Kernel>)
        k.parse_spaced_block = Kernel::parse_spaced_block;
    }
  }
  return k;
}

// Every kernel built in, in the registry's order (KernelPieces.EveryRowOfTheRegistry
// holds the two together: a kernel added there needs its line here).
inline std::vector<kernel_under_test> kernels_under_test() {
  return {
      under_test<scalar_kernel>(kernel::scalar),
#ifdef RUNNER_UP_X86_64_KERNELS
      under_test<sse41_kernel>(kernel::sse41),
      under_test<avx2_kernel>(kernel::avx2),
      under_test<avx512_kernel>(kernel::avx512),
#endif
  };
}

}  // namespace runner_up::testing
