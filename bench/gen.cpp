// Writes a deterministic tournament: n, then 2^n ratings.
//   gen N SHAPE [SEED] > file   SHAPE is VALUES[-PADDING][-LAYOUT], with
//   VALUES  int32 (the whole range), elo (1000-3000), digit (0-9) or
//           small (-99 to 99),
//   PADDING padded (40 zeros after the sign: -000...0001234) or
//           pad12 (the magnitude in 12 digits: -000658762267), and
//   LAYOUT  lines  (the default: one rating a line),
//           spaced (16 a line, single spaces, as the examples are written),
//           tabs   (16 a line, single tabs),
//           crlf   (one a line, each line ending in "\r\n", as Windows writes),
//           mixed  (runs of 1-6 spaces, tabs, "\n" and "\r\n" between) or
//           packed (every rating signed, nothing between them: +3-5-7...).
// The ratings depend on VALUES and SEED alone, so that every layout and
// padding of them has the same runner-up; the mixed runs come from a stream
// of their own. (Packed elo and digit ratings take random signs, and differ.)
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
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
constexpr std::size_t pad12_digits = 12;
constexpr std::uint64_t per_line = 16;

struct shape {
  std::string_view values, padding, layout;
};

bool one_of(std::string_view word, std::initializer_list<std::string_view> words) {
  for (std::string_view w : words)
    if (word == w) return true;
  return false;
}

// Reads VALUES[-PADDING][-LAYOUT]; false for anything else.
bool parse_shape(std::string_view text, shape& out) {
  const std::size_t first = text.find('-');
  out = {text.substr(0, first), "", "lines"};
  std::string_view rest = first == std::string_view::npos ? "" : text.substr(first + 1);
  if (rest.starts_with("padded") || rest.starts_with("pad12")) {
    const std::size_t dash = rest.find('-');
    out.padding = rest.substr(0, dash);
    rest = dash == std::string_view::npos ? "" : rest.substr(dash + 1);
  }
  if (!rest.empty()) out.layout = rest;
  return !text.ends_with('-') && one_of(out.values, {"int32", "elo", "digit", "small"}) &&
         one_of(out.padding, {"", "padded", "pad12"}) &&
         one_of(out.layout, {"lines", "spaced", "tabs", "crlf", "mixed", "packed"});
}

std::int64_t rating(std::string_view values, std::uint64_t r) {
  const auto high = r >> 32;
  if (values == "int32") return static_cast<std::int32_t>(static_cast<std::uint32_t>(high));
  if (values == "digit") return static_cast<std::int64_t>(high % 10);
  if (values == "small") return static_cast<std::int64_t>(high % 199) - 99;
  return 1000 + static_cast<std::int64_t>(high % 2001);
}

class writer {
 public:
  writer() : buffer_(std::size_t{1} << 20) {}

  void number(std::int64_t value, const shape& s) {
    if (buffer_.size() - used_ < 128) flush();
    char* out = buffer_.data() + used_;
    if (value < 0) *out++ = '-';
    if (value >= 0 && s.layout == "packed") *out++ = '+';
    const std::uint64_t magnitude = value < 0 ? std::uint64_t{0} - static_cast<std::uint64_t>(value)
                                              : static_cast<std::uint64_t>(value);
    if (s.padding == "padded") {
      std::memset(out, '0', padding_zeros);
      out += padding_zeros;
    }
    char digits[24];
    const auto length = static_cast<std::size_t>(
        std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
    if (s.padding == "pad12" && length < pad12_digits) {
      std::memset(out, '0', pad12_digits - length);
      out += pad12_digits - length;
    }
    out = std::copy(digits, digits + length, out);
    used_ = static_cast<std::size_t>(out - buffer_.data());
  }

  void text(std::string_view t) {
    if (buffer_.size() - used_ < t.size()) flush();
    std::memcpy(buffer_.data() + used_, t.data(), t.size());
    used_ += t.size();
  }

  void flush() {
    if (std::fwrite(buffer_.data(), 1, used_, stdout) != used_) {
      std::perror("gen: write");
      std::exit(1);
    }
    used_ = 0;
  }

 private:
  std::vector<char> buffer_;
  std::size_t used_ = 0;
};

// What follows rating i of count: the layout's separator, and a line end
// after the last one.
void separator(writer& w, std::string_view layout, std::uint64_t i, std::uint64_t count,
               splitmix64& gaps) {
  const bool last = i + 1 == count;
  if (layout == "packed") {
    if (last) w.text("\n");  // a file's last line ends, as text does
  } else if (layout == "lines") {
    w.text("\n");
  } else if (layout == "crlf") {
    w.text("\r\n");
  } else if (layout == "spaced" || layout == "tabs") {
    const bool line_end = last || (i + 1) % per_line == 0;
    w.text(line_end ? "\n" : layout == "spaced" ? " " : "\t");
  } else {
    // Spaces most often, then tabs and "\n", then "\r\n".
    static constexpr std::string_view kinds[] = {" ", " ", " ", "\t", "\t", "\n", "\n", "\r\n"};
    const std::uint64_t r = gaps.next();
    const std::uint64_t length = 1 + (r >> 58) % 6;
    for (std::uint64_t k = 0; k < length; ++k)
      w.text(kinds[(r >> (3 * k)) & 7]);
    if (last) w.text("\n");
  }
}

int usage() {
  std::fputs(
      "usage: gen N int32|elo|digit|small[-padded|-pad12]"
      "[-lines|-spaced|-tabs|-crlf|-mixed|-packed] [SEED]\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return usage();
  const int rounds = std::atoi(argv[1]);
  shape s;
  if (rounds < 1 || rounds > 30 || !parse_shape(argv[2], s)) return usage();
  const std::uint64_t seed = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
  splitmix64 rng{seed};
  splitmix64 gaps{seed ^ 0x6d69786564ULL};

  writer w;
  // The rounds stand alone: digits that ran on into the first rating would be
  // one number with it.
  w.number(rounds, {"int32", "", "lines"});
  w.text(s.layout == "crlf" ? "\r\n" : "\n");
  const std::uint64_t count = std::uint64_t{1} << rounds;
  const bool unsigned_values = s.values == "elo" || s.values == "digit";
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t r = rng.next();
    std::int64_t value = rating(s.values, r);
    // Packed numbers need signs of both kinds to be what they are: the low
    // bit, unused above, picks them.
    if (s.layout == "packed" && unsigned_values && (r & 1) != 0) value = -value;
    w.number(value, s);
    separator(w, s.layout, i, count, gaps);
  }
  w.flush();
  if (std::fflush(stdout) != 0) return 1;
  return 0;
}
