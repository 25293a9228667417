#include "node_arena.h"

#include <sys/mman.h>

#include <new>

namespace runner_up {

namespace {

// Memory is committed (made writable, and so charged) a few MiB at a time;
// only the pages written count towards the peak.
constexpr std::size_t commit_step = std::size_t{8} << 20;

}  // namespace

node_arena::~node_arena() {
  if (base_ != nullptr) ::munmap(base_, reservation_);
}

bool node_arena::reserve() noexcept {
  // Address space only: no access, no charge, until commit.
  void* mapping =
      ::mmap(nullptr, reservation_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapping == MAP_FAILED) return false;
  base_ = static_cast<char*>(mapping);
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
      failed_ = true;  // no retry, a system call, for every later block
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
