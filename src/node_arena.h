// Memory for the participant lists' blocks, without malloc's bookkeeping.
#pragma once

#include <cstddef>

namespace runner_up {

// The lists of a large bracket are millions of blocks of one size, allocated
// once and freed together at the end: malloc's size classes, bins and
// coalescing cost more there than the blocks' contents. This arena hands them
// out from one reservation by bumping a pointer; freed blocks are kept for
// reuse, and nothing is returned to the system before exit.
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
  char* base_ = nullptr;
  char* committed_ = nullptr;
  char* next_ = nullptr;
  free_block* free_ = nullptr;
  bool failed_ = false;
};

}  // namespace runner_up
