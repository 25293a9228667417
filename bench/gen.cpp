// Writes a deterministic tournament: n, then 2^n ratings.
//   gen N SHAPE [SEED] > file   SHAPE is VALUES or VALUES-FORM, with
//   VALUES int32 (the whole range), digit (0-9) or elo (1000-3000), and
//   FORM   lines  (the default: one rating a line),
//          crlf   (one a line, each line ending in "\r\n", as Windows writes),
//          packed (every rating signed, nothing between them: +3-5-7...) or
//          padded (one a line, 40 zeros after the sign: -000...0001234).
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

constexpr std::size_t padding_zeros = 40;

int usage() {
  std::fputs("usage: gen N int32|digit|elo[-lines|-crlf|-packed|-padded] [SEED]\n", stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return usage();
  const int rounds = std::atoi(argv[1]);
  const std::string_view shape = argv[2];
  const std::string_view values = shape.substr(0, shape.find('-'));
  const std::string_view form =
      shape.find('-') == std::string_view::npos ? "lines" : shape.substr(shape.find('-') + 1);
  if (rounds < 1 || rounds > 30 || (values != "int32" && values != "digit" && values != "elo") ||
      (form != "lines" && form != "crlf" && form != "packed" && form != "padded")) {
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
  auto put = [&](std::int64_t value, std::string_view how) {
    if (buffer.size() - used < 64) flush();
    char* out = buffer.data() + used;
    if (how == "packed" && value >= 0) *out++ = '+';
    if (how == "padded") {
      if (value < 0) *out++ = '-';
      std::memset(out, '0', padding_zeros);
      out += padding_zeros;
    }
    // The magnitude of a padded value, since its sign came before the zeros.
    const std::int64_t shown = how == "padded" && value < 0 ? -value : value;
    out = std::to_chars(out, buffer.data() + buffer.size(), shown).ptr;
    if (how == "crlf") *out++ = '\r';
    if (how != "packed") *out++ = '\n';
    used = static_cast<std::size_t>(out - buffer.data());
  };

  // The rounds stand alone: digits that ran on into the first rating would be
  // one number with it.
  put(rounds, form == "crlf" ? "crlf" : "lines");
  const std::uint64_t count = std::uint64_t{1} << rounds;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t r = rng.next();
    std::int64_t value = 0;
    if (values == "int32") {
      value = static_cast<std::int32_t>(static_cast<std::uint32_t>(r >> 32));
    } else if (values == "digit") {
      value = static_cast<std::int64_t>((r >> 32) % 10);
    } else {
      value = 1000 + static_cast<std::int64_t>((r >> 32) % 2001);
    }
    // Packed numbers need signs of both kinds to be what they are: the low
    // bit, unused above, picks them.
    if (form == "packed" && values != "int32" && (r & 1) != 0) value = -value;
    put(value, form);
  }
  if (form == "packed") buffer[used++] = '\n';  // a file's last line ends, as text does
  flush();
  if (std::fflush(stdout) != 0) return 1;
  return 0;
}
