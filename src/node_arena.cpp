#include "node_arena.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace runner_up {

namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;
// Memory is committed (made writable, and so charged) a few huge pages at a
// time, so that the peak stays close to what the lists use.
constexpr std::size_t commit_step = 4 * huge_page;

}  // namespace

node_arena::~node_arena() {
  if (mapping_ != nullptr) ::munmap(mapping_, reservation_ + huge_page);
}

bool node_arena::reserve() noexcept {
  // Address space only: no access, no charge, until commit.
  void* mapping = ::mmap(nullptr, reservation_ + huge_page, PROT_NONE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapping == MAP_FAILED) return false;
  mapping_ = static_cast<char*>(mapping);
  const auto address = reinterpret_cast<std::uintptr_t>(mapping_);
  base_ = mapping_ + ((huge_page - address % huge_page) % huge_page);
  // Only a hint: without transparent huge pages the arena still works.
  (void)::madvise(base_, reservation_, MADV_HUGEPAGE);
  committed_ = base_;
  next_ = base_;
  return true;
}

void* node_arena::allocate() noexcept {
  if (free_ != nullptr) {
    free_block* block = free_;
    free_ = block->next;
    return block;
  }
  if (failed_) return nullptr;
  if (base_ == nullptr && !reserve()) {
    failed_ = true;
    return nullptr;
  }
  if (next_ == committed_) {
    if (committed_ + commit_step > base_ + reservation_ ||
        ::mprotect(committed_, commit_step, PROT_READ | PROT_WRITE) != 0) {
      return nullptr;
    }
    committed_ += commit_step;
  }
  void* block = next_;
  next_ += block_size;
  return block;
}

void node_arena::deallocate(void* p) noexcept {
  free_ = new (p) free_block{free_};
}

}  // namespace runner_up
