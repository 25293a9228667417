// The program's operator new and delete: the participant lists' blocks come
// from a node_arena, everything else from malloc as usual.
#include <cstdlib>
#include <new>

#include "node_arena.h"

namespace {

// Never destroyed: blocks may still be freed during static destruction.
runner_up::node_arena& arena() {
  alignas(runner_up::node_arena) static unsigned char storage[sizeof(runner_up::node_arena)];
  static auto* const instance = new (storage) runner_up::node_arena;
  return *instance;
}

}  // namespace

void* operator new(std::size_t size) {
  if (size == runner_up::node_arena::block_size) {
    if (void* block = arena().allocate()) return block;
  }
  // As the standard's operator new: retry through the new-handler.
  for (;;) {
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  if (arena().owns(p)) {
    arena().deallocate(p);
  } else {
    std::free(p);
  }
}

void operator delete(void* p, std::size_t) noexcept {
  operator delete(p);
}
