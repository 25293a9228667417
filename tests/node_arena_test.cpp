#include "node_arena.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <type_traits>
#include <vector>

#include "tree.h"

namespace runner_up {
namespace {

// Records the sizes the list asks its allocator for.
template <class T>
struct recording_allocator {
  using value_type = T;
  std::vector<std::size_t>* sizes;

  explicit recording_allocator(std::vector<std::size_t>* s) : sizes(s) {}
  template <class U>
  explicit recording_allocator(const recording_allocator<U>& other) : sizes(other.sizes) {}

  T* allocate(std::size_t n) {
    // Blocks of entries only; the list also allocates its map of pointers.
    if constexpr (std::is_same_v<T, entry>) sizes->push_back(n * sizeof(entry));
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
  bool operator==(const recording_allocator&) const = default;
};

// If the standard library changed its block size, the arena would silently
// stop serving the lists; the program would still be right, only slower.
TEST(NodeArena, ServesTheBlockSizeOfTheParticipantList) {
  std::vector<std::size_t> sizes;
  std::deque<entry, recording_allocator<entry>> list{recording_allocator<entry>(&sizes)};
  for (std::int32_t i = 0; i < 1000; ++i)
    list.emplace_back(i, i);
  const std::size_t blocks =
      static_cast<std::size_t>(std::count(sizes.begin(), sizes.end(), node_arena::block_size));
  EXPECT_GE(blocks, 1000 / (node_arena::block_size / sizeof(entry)));
}

TEST(NodeArena, HandsOutDistinctWritableBlocksAndReusesFreedOnes) {
  node_arena arena(std::size_t{64} << 20);
  std::vector<void*> blocks;
  std::set<void*> distinct;
  // More than one commit step, each block written over in full.
  for (int i = 0; i < 40000; ++i) {
    void* block = arena.allocate();
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(arena.owns(block));
    std::memset(block, i & 0xFF, node_arena::block_size);
    blocks.push_back(block);
    distinct.insert(block);
  }
  EXPECT_EQ(distinct.size(), blocks.size());
  for (void* block : blocks) {
    const auto* bytes = static_cast<const unsigned char*>(block);
    ASSERT_EQ(bytes[node_arena::block_size - 1], bytes[0]);
  }
  void* freed = blocks.back();
  arena.deallocate(freed);
  EXPECT_EQ(arena.allocate(), freed);

  int local = 0;
  EXPECT_FALSE(arena.owns(&local));
  EXPECT_FALSE(arena.owns(nullptr));
}

TEST(NodeArena, RunsOutCleanly) {
  node_arena arena(std::size_t{8} << 20);  // one commit step
  std::size_t served = 0;
  while (arena.allocate() != nullptr)
    ++served;
  EXPECT_EQ(served, (std::size_t{8} << 20) / node_arena::block_size);
  EXPECT_EQ(arena.allocate(), nullptr);
}

TEST(NodeArena, UnusableReservationMeansNoBlocks) {
  node_arena arena(~std::size_t{0} >> 1);  // more address space than there is
  EXPECT_EQ(arena.allocate(), nullptr);
  EXPECT_EQ(arena.allocate(), nullptr);
}

}  // namespace
}  // namespace runner_up
