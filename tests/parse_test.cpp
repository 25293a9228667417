// parse_int32: every form of a number and of a failure, read only inside its range.
#include "input/parse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>

namespace runner_up {
namespace {

struct parse_case {
  const char* text;
  std::errc ec;
  std::int32_t value;    // when ec is success
  std::size_t consumed;  // how far ptr moved
};

void PrintTo(const parse_case& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class ParseTable : public ::testing::TestWithParam<parse_case> {};

// The text sits in a heap block of exactly its size, so that the sanitizer
// catches any read past the end.
TEST_P(ParseTable, ValueErrorAndEnd) {
  const parse_case& c = GetParam();
  const std::string text = c.text;
  const auto block = std::make_unique<char[]>(text.size());
  std::copy(text.begin(), text.end(), block.get());
  std::int32_t value = 12345;
  const parse_result r = parse_int32(block.get(), block.get() + text.size(), value);
  EXPECT_EQ(r.ec, c.ec);
  EXPECT_EQ(static_cast<std::size_t>(r.ptr - block.get()), c.consumed);
  EXPECT_EQ(value, c.ec == std::errc{} ? c.value : 12345);
}

constexpr std::errc ok{};
constexpr std::errc bad = std::errc::invalid_argument;
constexpr std::errc big = std::errc::result_out_of_range;

INSTANTIATE_TEST_SUITE_P(
    Tokens, ParseTable,
    ::testing::Values(
        parse_case{"0", ok, 0, 1}, parse_case{"-0", ok, 0, 2}, parse_case{"+0", ok, 0, 2},
        parse_case{"7", ok, 7, 1}, parse_case{"+42", ok, 42, 3}, parse_case{"-42", ok, -42, 3},
        parse_case{"007", ok, 7, 3}, parse_case{"-0000000000002147483648", ok, -2147483647 - 1, 23},
        parse_case{"2147483647", ok, 2147483647, 10}, parse_case{"+2147483647", ok, 2147483647, 11},
        parse_case{"-2147483648", ok, -2147483647 - 1, 11},
        parse_case{"1000000000", ok, 1000000000, 10}, parse_case{"12a", ok, 12, 2},
        parse_case{"5-7", ok, 5, 1}, parse_case{"3 4", ok, 3, 1}, parse_case{"9\xff", ok, 9, 1},
        parse_case{"2147483648", big, 0, 10}, parse_case{"-2147483649", big, 0, 11},
        parse_case{"4294967296", big, 0, 10}, parse_case{"10000000000", big, 0, 11},
        parse_case{"99999999999999999999999x", big, 0, 23},
        // 2^64 + 1, 2^64 and 2^65 + 1 wrap around to 1, 0 and 1 in 64 bits.
        parse_case{"18446744073709551617", big, 0, 20},
        parse_case{"-18446744073709551616", big, 0, 21},
        parse_case{"+00036893488147419103233", big, 0, 24}, parse_case{"", bad, 0, 0},
        parse_case{"-", bad, 0, 0}, parse_case{"+", bad, 0, 0}, parse_case{"x", bad, 0, 0},
        parse_case{"--1", bad, 0, 0}, parse_case{"+-1", bad, 0, 0}, parse_case{" 1", bad, 0, 0},
        parse_case{"-x", bad, 0, 0}, parse_case{"\xd9\xa1", bad, 0, 0}));

TEST(Parse, ReadsOnlyInsideTheRange) {
  // Every prefix of a number parses as that prefix: nothing beyond `last` is looked at.
  const std::string text = "-2147483648";
  for (std::size_t length = 2; length <= text.size(); ++length) {
    const auto block = std::make_unique<char[]>(length);
    std::copy_n(text.begin(), length, block.get());
    std::int32_t value = 0;
    const parse_result r = parse_int32(block.get(), block.get() + length, value);
    ASSERT_EQ(r.ec, ok) << length;
    EXPECT_EQ(value, std::stoi(text.substr(0, length)));
    EXPECT_EQ(r.ptr, block.get() + length);
  }
}

// Runs of leading zeros of every length around the eight that are skipped at
// once, ending at the range's end, in a digit or in other text.
TEST(Parse, RunsOfLeadingZeros) {
  for (const std::string sign : {"", "-"}) {
    for (std::size_t zeros = 0; zeros <= 25; ++zeros) {
      for (const auto& [after, value, tail] :
           {std::tuple<std::string, std::int32_t, std::size_t>{"", 0, 0},
            {"7", 7, 0},
            {"1234x", 1234, 1},
            {"0", 0, 0},
            {" 5", 0, 2},
            {"/", 0, 1}}) {
        std::string text = sign;
        text.append(zeros, '0').append(after);
        const auto block = std::make_unique<char[]>(text.size());
        std::copy(text.begin(), text.end(), block.get());
        std::int32_t parsed = 12345;
        const parse_result r = parse_int32(block.get(), block.get() + text.size(), parsed);
        const bool number = zeros > 0 || (after[0] >= '0' && after[0] <= '9');
        ASSERT_EQ(r.ec, number ? ok : bad) << text;
        if (!number) continue;
        EXPECT_EQ(parsed, sign.empty() ? value : -value) << text;
        EXPECT_EQ(r.ptr, block.get() + text.size() - tail) << text;
      }
    }
  }
}

// The short parser's body after the sign with room for fifteen digits, as
// the portable kernel's padded loop uses it after the zeros: leading zeros
// count as digits, the range decides, and digits that reach `last` or a
// sixteenth digit leave the number to parse_int32.
TEST(Parse, ShortDigitsUpToFifteen) {
  struct digits_case {
    const char* text;  // the digits, then what follows them
    std::size_t size;  // where `last` is
    std::uint64_t negative;
    bool taken;
    std::int32_t value;
  };
  for (const digits_case& c :
       {digits_case{"000000000000007 ", 16, 0, true, 7},
        digits_case{"0000000000000007 ", 17, 0, false, 0},
        digits_case{"002147483647\n", 13, 0, true, 2147483647},
        digits_case{"002147483648\n", 13, 1, true, -2147483647 - 1},
        digits_case{"002147483648\n", 13, 0, false, 0},
        digits_case{"000000000002147483649+", 22, 1, false, 0},
        digits_case{"12345678901 ", 12, 0, false, 0}, digits_case{"0-", 2, 1, true, 0},
        digits_case{"99x", 3, 1, true, -99}, digits_case{"000000012", 9, 0, false, 0},
        digits_case{" 5", 2, 0, false, 0}}) {
    std::string text = c.text;
    text.append(short_parse_overread, '7');
    std::int32_t value = 12345;
    const char* end =
        detail::parse_short_digits<15>(text.data(), text.data() + c.size, c.negative, value);
    ASSERT_EQ(end != nullptr, c.taken) << c.text;
    if (!c.taken) continue;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(end, text.data() + std::string_view(c.text).find_first_not_of("0123456789"))
        << c.text;
  }
}

}  // namespace
}  // namespace runner_up
