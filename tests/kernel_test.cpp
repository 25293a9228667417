// Every kernel of the block reader gives exactly the portable results.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "reader.h"
#include "simd.h"
#include "tournament.h"

namespace runner_up {
namespace {

using parse_fn = const char* (*)(const char*, const char*, std::int32_t&) noexcept;
using spaces_fn = std::uint64_t (*)(const char*) noexcept;

struct kernel_under_test {
  kernel kind;
  parse_fn parse;
  spaces_fn spaces;
  token_status (*read_many)(reader&, std::int64_t, std::vector<std::int32_t>&);
};

template <class Kernel>
token_status read_many_into(reader& in, std::int64_t count, std::vector<std::int32_t>& out) {
  auto sink = [&out](std::int32_t value) { out.push_back(value); };
  return in.read_many<Kernel>(count, sink);
}

#ifdef RUNNER_UP_HAVE_SSE41
[[gnu::target(RUNNER_UP_AVX512_TARGET)]] token_status read_many_avx512(
    reader& in, std::int64_t count, std::vector<std::int32_t>& out) {
  auto sink = [&out](std::int32_t value) { out.push_back(value); };
  return in.read_many<avx512_kernel>(count, sink);
}

[[gnu::target("sse4.1")]] token_status read_many_sse41(reader& in, std::int64_t count,
                                                       std::vector<std::int32_t>& out) {
  auto sink = [&out](std::int32_t value) { out.push_back(value); };
  return in.read_many<sse41_kernel>(count, sink);
}
#endif

std::vector<kernel_under_test> kernels() {
  std::vector<kernel_under_test> all = {
      {kernel::scalar, scalar_kernel::parse, scalar_kernel::spaces, read_many_into<scalar_kernel>}};
#ifdef RUNNER_UP_HAVE_SSE41
  if (sse41_kernel::supported()) {
    all.push_back({kernel::sse41, sse41_kernel::parse, sse41_kernel::spaces, read_many_sse41});
  }
  if (avx512_kernel::supported()) {
    all.push_back({kernel::avx512, avx512_kernel::parse, avx512_kernel::spaces, read_many_avx512});
  }
#endif
  EXPECT_EQ(all.size(), available_kernels().size());
  return all;
}

// Random text from the characters that matter to a number, with the bytes
// behind `last` set to digits: they must not change any result.
std::string random_token(std::mt19937& rng) {
  static constexpr char alphabet[] = "0000123456789999+- \nx";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
  std::uniform_int_distribution<int> length(0, 14);
  std::string text;
  for (int i = length(rng); i > 0; --i)
    text += alphabet[pick(rng)];
  return text;
}

TEST(Kernels, ShortParseAgreesWithTheFullParser) {
  std::mt19937 rng(7);
  for (const kernel_under_test& k : kernels()) {
    for (int trial = 0; trial < 200000; ++trial) {
      const std::string text = random_token(rng);
      std::string padded = text + std::string(short_parse_overread + 1, '7');
      const char* first = padded.data();
      const char* last = first + text.size();
      std::int32_t fast = 0;
      std::int32_t full = 0;
      const char* fast_end = k.parse(first, last, fast);
      const parse_result r = parse_int32(first, last, full);
      const auto length = r.ptr - first;
      const int sign = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
      // Plain numbers of up to ten digits that end before `last` must take the fast path.
      const bool plain = r.ec == std::errc{} && r.ptr != last && length - sign <= 10;
      ASSERT_EQ(fast_end != nullptr, plain) << kernel_name(k.kind) << " \"" << text << '"';
      if (plain) {
        ASSERT_EQ(fast_end, r.ptr);
        ASSERT_EQ(fast, full);
      }
    }
  }
}

TEST(Kernels, ShortParseBoundaries) {
  for (const kernel_under_test& k : kernels()) {
    for (const auto& [text, value] :
         std::vector<std::pair<std::string, std::int32_t>>{{"2147483647 ", 2147483647},
                                                           {"-2147483648 ", -2147483647 - 1},
                                                           {"+0000000007 ", 7},
                                                           {"-0 ", 0},
                                                           {"1 ", 1}}) {
      std::string padded = text + std::string(short_parse_overread, ' ');
      std::int32_t parsed = 0;
      const char* end = k.parse(padded.data(), padded.data() + text.size(), parsed);
      ASSERT_NE(end, nullptr) << text;
      EXPECT_EQ(parsed, value);
      EXPECT_EQ(*end, ' ');
    }
    for (const char* text : {"2147483648 ", "-2147483649 ", "9999999999 ", "00000000001 "}) {
      std::string padded = std::string(text) + std::string(short_parse_overread, ' ');
      std::int32_t parsed = 0;
      EXPECT_EQ(k.parse(padded.data(), padded.data() + std::strlen(text), parsed), nullptr) << text;
    }
  }
}

TEST(Kernels, SpaceMaskMatchesEveryByte) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> byte(0, 255);
  for (const kernel_under_test& k : kernels()) {
    for (int trial = 0; trial < 2000; ++trial) {
      char block[64];
      for (int i = 0; i < 64; ++i) {
        // Every byte value at every position, and random ones after that.
        block[i] = static_cast<char>(trial < 256 ? (trial + i) % 256 : byte(rng));
      }
      std::uint64_t expected = 0;
      for (int i = 0; i < 64; ++i) {
        if (is_space(static_cast<unsigned char>(block[i]))) expected |= std::uint64_t{1} << i;
      }
      ASSERT_EQ(k.spaces(block), expected) << kernel_name(k.kind) << " trial " << trial;
    }
  }
}

// Numbers in every kind of company: touching each other, inside long runs of
// spaces, with leading zeros, and errors at the end.
std::string random_text(std::mt19937& rng, std::size_t numbers) {
  // The longest gap holds at least one whole block of nothing but spaces.
  static const std::string long_gap = std::string(100, ' ') + "\n\t" + std::string(30, ' ');
  static const char* const gaps[] = {
      " ", "\n", "", "\t\r\n", "                                ", long_gap.c_str()};
  static constexpr const char* tails[] = {"", " x", " 99999999999", " -", "+"};
  std::uniform_int_distribution<std::size_t> gap(0, std::size(gaps) - 1);
  std::uniform_int_distribution<std::size_t> tail(0, std::size(tails) - 1);
  std::uniform_int_distribution<std::int64_t> value(-2147483648LL, 2147483647LL);
  std::uniform_int_distribution<int> style(0, 9);
  std::string text = " ";
  for (std::size_t i = 0; i < numbers; ++i) {
    std::int64_t v = value(rng);
    if (style(rng) < 3) v %= 1000;
    const std::string digits = std::to_string(v < 0 ? -v : v);
    const int s = style(rng);
    text += v < 0 ? "-" : (s == 0 ? "+" : "");
    if (s == 1) text += std::string(static_cast<std::size_t>(style(rng)) * 3, '0');
    text += digits;
    // Numbers that touch need a sign on the next one.
    const char* g = gaps[gap(rng)];
    text += *g == '\0' ? "" : g;
    if (*g == '\0') text += "+";
  }
  text += tails[tail(rng)];
  return text;
}

TEST(Kernels, ReadManyMatchesOneNumberAtATime) {
  std::mt19937 rng(99);
  for (int trial = 0; trial < 300; ++trial) {
    const std::string text = random_text(rng, 1 + static_cast<std::size_t>(trial) * 3);
    // The reference: next() until it fails.
    memory_source reference_source(text);
    reader reference(reference_source);
    std::vector<std::int32_t> expected;
    std::int32_t value = 0;
    token_status expected_status;
    while ((expected_status = reference.next(value)) == token_status::ok)
      expected.push_back(value);
    const std::string expected_quote =
        expected_status == token_status::end_of_input ? "" : reference.quote();

    for (const kernel_under_test& k : kernels()) {
      for (const std::size_t capacity :
           {reader::min_capacity, std::size_t{200}, std::size_t{4096}}) {
        // Small pieces place refills everywhere; whole texts give the block
        // path long stretches, such as a block of nothing but spaces.
        memory_source source(text,
                             trial % 3 == 0 ? SIZE_MAX : 1 + static_cast<std::size_t>(trial) % 150);
        reader in(source, capacity);
        std::vector<std::int32_t> got;
        // In two calls, as the halves are read, the second asking for one more than there is.
        const auto first = static_cast<std::int64_t>(expected.size() / 2);
        token_status status = k.read_many(in, first, got);
        ASSERT_EQ(status, token_status::ok);
        status = k.read_many(in, static_cast<std::int64_t>(expected.size()) - first + 1, got);
        ASSERT_EQ(got, expected) << kernel_name(k.kind) << " capacity " << capacity << ": " << text;
        ASSERT_EQ(status, expected_status);
        if (status != token_status::end_of_input) {
          ASSERT_EQ(in.quote(), expected_quote);
        }
      }
    }
  }
}

// A run of spaces long enough to fill whole blocks, then numbers (enough of
// them for the block path), the run's length stepping them over every offset
// in a block.
TEST(Kernels, ReadManyAfterBlocksOfSpaces) {
  std::vector<std::int32_t> expected = {12, -345};
  std::string tail;
  for (std::int32_t i = 0; i < 30; ++i) {
    expected.push_back(i % 2 == 0 ? 1000000 + i : -i);
    tail += std::to_string(expected.back()) + (i % 3 == 0 ? "\n" : " ");
  }
  for (const kernel_under_test& k : kernels()) {
    for (std::size_t gap = 60; gap < 200; ++gap) {
      const std::string text = "12 -345 " + std::string(gap, ' ') + tail;
      memory_source source(text);
      reader in(source);
      std::vector<std::int32_t> got;
      ASSERT_EQ(k.read_many(in, static_cast<std::int64_t>(expected.size()), got), token_status::ok);
      ASSERT_EQ(got, expected) << kernel_name(k.kind) << ", gap " << gap;
    }
  }
}

TEST(Kernels, ReadManyStopsRightAfterTheLastNumber) {
  for (const kernel_under_test& k : kernels()) {
    // Exactly the numbers there are asked for; what follows must stay unread.
    std::string text;
    for (int i = 0; i < 40; ++i)
      text += "12 ";
    text += "x";
    memory_source source(text);
    reader in(source);
    std::vector<std::int32_t> got;
    ASSERT_EQ(k.read_many(in, 40, got), token_status::ok);
    EXPECT_EQ(got.size(), 40U);
    std::int32_t value = 0;
    EXPECT_EQ(in.next(value), token_status::not_a_number);
    EXPECT_EQ(in.quote(), "\"x\"");
  }
}

}  // namespace
}  // namespace runner_up
