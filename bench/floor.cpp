// The two costs below any reader that keeps the ratings, each alone, for the
// benchmark's floor rows:
//   runner-up-floor read < file       reads standard input with read(2) in
//                                     pieces of the program's buffer size, and
//                                     looks at none of it; prints the bytes read
//   runner-up-floor populate N WIDTH  gets the memory that the program's list
//                                     takes for N ratings of WIDTH (1, 2 or 4)
//                                     bytes, the way its segments get it: one
//                                     half's, which the second half reuses;
//                                     prints the bytes
// Both free what they took, as the program does.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace {

// As the program's reader and lists have them.
constexpr std::size_t buffer_size = std::size_t{1} << 18;
constexpr std::size_t buffer_padding = 64;  // before the data, and behind it
constexpr std::size_t first_capacity = 1024;
constexpr std::size_t segment_size = std::size_t{1} << 19;

int read_all() {
  const auto buffer = std::make_unique<char[]>(buffer_padding + buffer_size + buffer_padding);
  char* const data = buffer.get() + buffer_padding;
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, data, buffer_size);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      std::perror("runner-up-floor: read");
      return 1;
    }
    total += static_cast<std::uint64_t>(got);
  }
  std::printf("%llu\n", static_cast<unsigned long long>(total));
  return 0;
}

void populate_range(void* memory, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(memory) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(memory) + bytes) & ~(page - 1);
  if (end > begin)
    (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)memory;
  (void)bytes;
#endif
}

// One list of `count` values: a first segment that starts small and doubles,
// written as it fills and copied as it moves, then full segments whose pages
// come in one call each. The values themselves are not written there.
std::vector<void*> fill_list(std::size_t count, std::size_t width, std::size_t& bytes) {
  std::vector<void*> segments;
  if (count == 0) return segments;
  std::size_t capacity = first_capacity;
  void* first = ::operator new(capacity* width);
  std::memset(first, 0, std::min(count, capacity) * width);
  while (capacity < segment_size && count > capacity) {
    void* const larger = ::operator new(2 * capacity * width);
    std::memcpy(larger, first, capacity * width);
    ::operator delete(first);
    first = larger;
    std::memset(static_cast<char*>(first) + capacity * width, 0,
                (std::min(count, 2 * capacity) - capacity) * width);
    capacity *= 2;
  }
  segments.push_back(first);
  bytes += capacity * width;
  for (std::size_t held = capacity; held < count; held += segment_size) {
    void* const segment = ::operator new(segment_size* width);
    populate_range(segment, segment_size * width);
    segments.push_back(segment);
    bytes += segment_size * width;
  }
  return segments;
}

int populate(const char* count_text, const char* width_text) {
  const unsigned long long count = std::strtoull(count_text, nullptr, 10);
  const unsigned long width = std::strtoul(width_text, nullptr, 10);
  if (count == 0 || count > (1ULL << 30) || (width != 1 && width != 2 && width != 4)) {
    std::fputs("runner-up-floor: populate N WIDTH, with N from 1 to 2^30 and WIDTH 1, 2 or 4\n",
               stderr);
    return 2;
  }
  std::size_t bytes = 0;
  // The larger half: the other one goes into the same memory.
  const std::vector<void*> list =
      fill_list(static_cast<std::size_t>(count - count / 2), width, bytes);
  for (void* segment : list)
    ::operator delete(segment);
  std::printf("%zu\n", bytes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view what = argc > 1 ? argv[1] : "";
  if (what == "read" && argc == 2) return read_all();
  if (what == "populate" && argc == 4) return populate(argv[2], argv[3]);
  std::fputs(
      "usage: runner-up-floor read < file\n"
      "       runner-up-floor populate N WIDTH\n",
      stderr);
  return 2;
}
