// Writes a deterministic tournament: n, then 2^n ratings, one per line.
//   gen N MODE [SEED] > file   with MODE int32 (whole range), digit (0-9) or elo (1000-3000)
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// splitmix64: the same stream on every platform and standard library.
struct splitmix64 {
  std::uint64_t state;
  std::uint64_t next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
};

int usage() {
  std::fputs("usage: gen N int32|digit|elo [SEED]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return usage();
  const int rounds = std::atoi(argv[1]);
  const std::string_view mode = argv[2];
  if (rounds < 1 || rounds > 30 || (mode != "int32" && mode != "digit" && mode != "elo")) {
    return usage();
  }
  splitmix64 rng{argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1};

  std::vector<char> buffer(std::size_t{1} << 20);
  std::size_t used = 0;
  auto flush = [&] {
    if (std::fwrite(buffer.data(), 1, used, stdout) != used) {
      std::perror("gen: write");
      std::exit(1);
    }
    used = 0;
  };
  auto put = [&](std::int64_t value) {
    if (buffer.size() - used < 32) flush();
    char* end = std::to_chars(buffer.data() + used, buffer.data() + buffer.size(), value).ptr;
    *end++ = '\n';
    used = static_cast<std::size_t>(end - buffer.data());
  };

  put(rounds);
  const std::uint64_t count = std::uint64_t{1} << rounds;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t r = rng.next();
    if (mode == "int32") {
      put(static_cast<std::int32_t>(static_cast<std::uint32_t>(r >> 32)));
    } else if (mode == "digit") {
      put(static_cast<std::int64_t>((r >> 32) % 10));
    } else {
      put(1000 + static_cast<std::int64_t>((r >> 32) % 2001));
    }
  }
  flush();
  if (std::fflush(stdout) != 0) return 1;
  return 0;
}
