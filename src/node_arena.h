// Memory for the participant lists' blocks, backed by transparent huge pages.
#pragma once

#include <cstddef>

namespace runner_up {

// Filling the lists of a large bracket touches gigabytes of fresh memory; with
// 4 KiB pages that is a page fault every 512 participants, and the faults cost
// more than reading the numbers. This arena hands out blocks of one size from a
// single reservation that the kernel may back with 2 MiB pages. Freed blocks
// are kept for reuse; nothing is returned to the system before exit.
//
// Not thread-safe: the program has one thread, and a lock would cost more
// than the allocation itself.
class node_arena {
 public:
  // The size of a std::deque<std::pair<int32_t, int32_t>> block in libstdc++.
  static constexpr std::size_t block_size = 512;

  // Reserved address space (not memory): enough for the lists of n = 30.
  static constexpr std::size_t default_reservation = std::size_t{16} << 30;

  constexpr explicit node_arena(std::size_t reservation = default_reservation) noexcept
      : reservation_(reservation) {}
  node_arena(const node_arena&) = delete;
  node_arena& operator=(const node_arena&) = delete;
  ~node_arena();

  // A block of block_size bytes, or nullptr when the arena cannot serve one
  // (the reservation failed or is used up, or memory ran out): the caller then
  // takes its memory elsewhere.
  [[nodiscard]] void* allocate() noexcept;

  // Whether p came from this arena.
  [[nodiscard]] bool owns(const void* p) const noexcept {
    const auto* byte = static_cast<const char*>(p);
    return base_ != nullptr && byte >= base_ && byte < base_ + reservation_;
  }

  // Takes back a block that allocate() returned.
  void deallocate(void* p) noexcept;

 private:
  struct free_block {
    free_block* next;
  };

  bool reserve() noexcept;

  std::size_t reservation_;
  char* mapping_ = nullptr;  // what mmap returned, for munmap
  char* base_ = nullptr;     // aligned to a huge page
  char* committed_ = nullptr;
  char* next_ = nullptr;
  free_block* free_ = nullptr;
  bool failed_ = false;
};

}  // namespace runner_up
