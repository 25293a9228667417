// Every kernel of the block reader gives exactly the portable results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "input/reader.h"
#include "kernel_pieces.h"
#include "kernels/registry.h"
#include "read/read_tournament.h"
#include "read_all.h"
#include "storage/participant_list.h"

namespace runner_up {

namespace testing {

// Found by argument-dependent lookup, so it stands in the type's namespace.
void PrintTo(const kernel_under_test& k, std::ostream* os) {
  *os << k.name;
}

}  // namespace testing

namespace {

using testing::kernel_under_test;

// Every kernel built in: one that this processor lacks is skipped, so that
// the log tells which kernels ran here.
class Kernels : public ::testing::TestWithParam<kernel_under_test> {
 protected:
  void SetUp() override {
    if (!GetParam().supported()) GTEST_SKIP() << GetParam().name << " is not on this processor";
  }
};

std::string kernel_test_name(const ::testing::TestParamInfo<kernel_under_test>& info) {
  std::string name(info.param.name);
  std::erase(name, '.');
  return name;
}

// The ratings of a list, in order.
std::vector<std::int32_t> ratings_of(const participant_list& list) {
  std::vector<std::int32_t> out;
  for (std::size_t i = 0; i < list.size(); ++i)
    out.push_back(list[i].second);
  return out;
}

// Random text from the characters that matter to a number, with the bytes
// behind `last` set to digits: they must not change any result.
std::string random_token(std::mt19937& rng) {
  // The bytes just outside the digits ('/' and ':') must never count as digits.
  static constexpr char alphabet[] = "0000123456789999+- \nx/:";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof alphabet - 2);
  std::uniform_int_distribution<int> length(0, 14);
  std::string text;
  for (int i = length(rng); i > 0; --i)
    text += alphabet[pick(rng)];
  return text;
}

TEST_P(Kernels, ShortParseAgreesWithTheFullParser) {
  const kernel_under_test& k = GetParam();
  std::mt19937 rng(7);
  {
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
      ASSERT_EQ(fast_end != nullptr, plain) << k.name << " \"" << text << '"';
      if (plain) {
        ASSERT_EQ(fast_end, r.ptr);
        ASSERT_EQ(fast, full);
      }
    }
  }
}

TEST_P(Kernels, ShortParseBoundaries) {
  const kernel_under_test& k = GetParam();
  {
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

// Leading zeros from none to past what one step skips, before numbers in and
// out of range, with the end of the data anywhere: what the padded parser
// takes it must take as the full parser does, and it must take every number
// of up to ten digits after leading zeros, 63 digits in all at most, that
// ends before the end.
TEST_P(Kernels, PaddedParseAgreesWithTheFullParser) {
  const kernel_under_test& k = GetParam();
  if (k.parse_padded == nullptr) GTEST_SKIP() << k.name << " has no parser for padded numbers";
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> zero_count(0, 80);
  std::uniform_int_distribution<int> digit_count(0, 17);
  std::uniform_int_distribution<int> digit('0', '9');
  std::uniform_int_distribution<int> byte(0, 3);
  for (int trial = 0; trial < 200000; ++trial) {
    static constexpr const char* signs[] = {"", "", "-", "+"};
    const int zeros = zero_count(rng);
    const int digits = digit_count(rng);
    std::string text = signs[byte(rng)] + std::string(static_cast<std::size_t>(zeros), '0');
    // Seventeen digits whose last sixteen are in range: out of range by the first.
    if (trial % 7 == 0) text += "1000000000000000";
    for (int i = trial % 7 == 0 ? digits - 1 : 0; i < digits; ++i)
      text += static_cast<char>(digit(rng));
    static constexpr const char* after[] = {" ", "\n", "x", ""};
    text += after[byte(rng)];
    // The data may end anywhere, even inside the number; zeros or spaces
    // behind it must not change a result. The buffer ends where the parser
    // must stop reading (AddressSanitizer checks): padded_parse_overread
    // bytes on, or 64 past `last` where that byte is no digit.
    const std::size_t size = trial % 5 == 0 ? rng() % (text.size() + 1) : text.size();
    const bool zeros_behind = trial % 2 == 0;
    const std::size_t readable = zeros_behind ? std::max(size, padded_parse_overread) : size + 64;
    const auto buffer = std::make_unique<char[]>(readable);
    std::fill_n(std::copy_n(text.data(), size, buffer.get()), readable - size,
                zeros_behind ? '0' : ' ');
    const char* first = buffer.get();
    const char* last = first + size;
    std::int32_t fast = 0;
    std::int32_t full = 0;
    const char* fast_end = k.parse_padded(first, last, fast);
    const parse_result r = parse_int32(first, last, full);
    if (fast_end != nullptr) {
      ASSERT_EQ(r.ec, std::errc{}) << k.name << " \"" << text.substr(0, size) << '"';
      ASSERT_EQ(fast_end, r.ptr) << text.substr(0, size);
      ASSERT_NE(fast_end, last) << text.substr(0, size);
      ASSERT_EQ(fast, full) << text.substr(0, size);
    }
    std::size_t significant = 0;
    for (const char* p = r.ptr; p > first && p[-1] >= '0' && p[-1] <= '9'; --p)
      ++significant;
    const std::size_t leading = std::min(significant, static_cast<std::size_t>(zeros));
    significant -= leading;
    if (r.ec == std::errc{} && r.ptr != last && leading + significant <= 63 && significant <= 10) {
      ASSERT_NE(fast_end, nullptr) << k.name << " \"" << text.substr(0, size) << '"';
    }
  }
}

TEST_P(Kernels, SpaceMaskMatchesEveryByte) {
  const kernel_under_test& k = GetParam();
  if (k.spaces == nullptr) GTEST_SKIP() << k.name << " reads no blocks";
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> byte(0, 255);
  {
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
      ASSERT_EQ(k.spaces(block), expected) << k.name << " trial " << trial;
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
  static constexpr const char* tails[] = {"", " x", " 99999999999", " -", "+", "/7", " 4:"};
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

TEST_P(Kernels, ReadManyMatchesOneNumberAtATime) {
  const kernel_under_test& k = GetParam();
  std::mt19937 rng(99);
  for (int trial = 0; trial < 300; ++trial) {
    const std::string text = random_text(rng, 1 + static_cast<std::size_t>(trial) * 3);
    const testing::read_all_result expected = testing::read_all(text);
    for (const std::size_t capacity : {reader::min_capacity, std::size_t{200}, std::size_t{4096}}) {
      // Small pieces place refills everywhere; whole texts give the block
      // path long stretches, such as a block of nothing but spaces.
      testing::chunked_source source(
          text, trial % 3 == 0 ? SIZE_MAX : 1 + static_cast<std::size_t>(trial) % 150);
      reader in(source, capacity);
      participant_list list;
      // In two calls, as the halves are read, the second asking for one more than there is.
      const auto first = static_cast<std::int64_t>(expected.values.size() / 2);
      token_status status = k.read_half(in, list, first);
      ASSERT_EQ(status, token_status::ok);
      status = k.read_half(in, list, static_cast<std::int64_t>(expected.values.size()) - first + 1);
      ASSERT_EQ(ratings_of(list), expected.values)
          << k.name << " capacity " << capacity << ": " << text;
      ASSERT_EQ(status, expected.last);
      if (status != token_status::end_of_input) {
        ASSERT_EQ(in.quote(), expected.quote);
      }
    }
  }
}

// Long numbers among short ones, at every offset in a block: whole-block
// kernels take some of them whole, and must never drop a leading digit.
TEST_P(Kernels, LongNumbersInBlocks) {
  const kernel_under_test& k = GetParam();
  for (const std::string long_number :
       {"000000000012345", "0000000000012345", "00000000000012345", "-000000002147483648",
        "1000000000000000", "10000000000000000", "100000000000000000", "+00000000000000002",
        // Just outside the range, with and without leading zeros.
        "2147483648", "-2147483649", "00002147483648", "-0002147483649", "9999999999",
        // Eleven and twelve digits, the first not a zero: out of range by their length.
        "10000000000", "-10000000000", "+99999999999", "-21474836470", "100000000000",
        "-123456789012", "+214748364800"}) {
    // One-digit company too: or-ed with theirs, a long number's length shows as it is.
    for (const std::string company : {"7 -13 ", "7 "}) {
      for (std::size_t shift = 0; shift < 64; ++shift) {
        std::string text(shift, ' ');
        for (int i = 0; i < 24; ++i)
          text += company;
        text += long_number;
        for (int i = 0; i < 24; ++i)
          text += " 5";
        text += '\n';
        const testing::read_all_result expected = testing::read_all(text);
        memory_source source(text);
        reader in(source);
        participant_list list;
        EXPECT_EQ(k.read_half(in, list, 100), expected.last) << long_number << ", shift " << shift;
        ASSERT_EQ(ratings_of(list), expected.values) << long_number << ", shift " << shift;
      }
    }
  }
}

// Reads the numbers of text with the kernel as the program does, in one call
// that asks for all of them, and holds values and what the reader leaves to
// the source against the one-at-a-time reader; then asks for one more, and
// holds the status and quote of what stops it.
void expect_as_one_at_a_time(const kernel_under_test& k, const std::string& text,
                             const std::string& where) {
  const testing::read_all_result expected = testing::read_all(text);
  const auto count = static_cast<std::int64_t>(expected.values.size());
  std::string rest;
  {
    memory_source source(text);
    reader in(source);
    std::int32_t value = 0;
    for (std::int64_t i = 0; i < count; ++i)
      ASSERT_EQ(in.next(value), token_status::ok);
    in.give_back();
    rest = testing::rest_of(source);
  }
  {
    memory_source source(text);
    reader in(source);
    participant_list list;
    ASSERT_EQ(k.read_half(in, list, count), token_status::ok) << k.name << ", " << where;
    ASSERT_EQ(ratings_of(list), expected.values) << k.name << ", " << where;
    in.give_back();
    ASSERT_EQ(testing::rest_of(source), rest) << k.name << ", " << where;
  }
  memory_source source(text);
  reader in(source);
  participant_list list;
  ASSERT_EQ(k.read_half(in, list, count + 1), expected.last) << k.name << ", " << where;
  ASSERT_EQ(ratings_of(list), expected.values) << k.name << ", " << where;
  if (expected.last != token_status::end_of_input) {
    ASSERT_EQ(in.quote(), expected.quote) << k.name << ", " << where;
  }
}

// In the texts below the first number is read alone, as the buffer is
// empty until then: the blocks start right after it, and the spaces after it
// shift the rest of the text over every place in a block.

// A block of one-digit numbers whose last one runs on into the next block
// by one digit or more: read as the number it is, at every place of the
// block's end. The next block is one-digit numbers again. With CRLF between
// them the spaces repeat every six bytes, as those of CRLF ratings do.
TEST_P(Kernels, LongerNumberAfterOneDigitOnesAtABlockEnd) {
  const kernel_under_test& k = GetParam();
  for (const std::string space : {" ", "\r\n"}) {
    for (const std::string run_on : {"2", "23", "234", "2345678901", "-2"}) {
      for (std::size_t shift = 0; shift < 64; ++shift) {
        std::string text(shift + 1, ' ');
        text[0] = '9';
        for (int i = 0; i < 40; ++i)
          text += space + "1";
        text += run_on;
        for (int i = 0; i < 40; ++i)
          text += space + "3";
        text += std::string(100, ' ');
        expect_as_one_at_a_time(k, text,
                                run_on + ", shift " + std::to_string(shift) + ", " +
                                    std::to_string(space.size()) + " spaces each");
      }
    }
  }
}

// Bad text after numbers, at every offset of two blocks with more than a
// block's reach of text after it: the whole-block path sees it there, and
// must leave it, and the quote, to the one-at-a-time reader.
TEST_P(Kernels, BadTokensAtEveryOffsetOfABlock) {
  const kernel_under_test& k = GetParam();
  // Text in the place of a four-digit rating is bad only after ratings.
  for (const std::string bad :
       {"-", "+", "-x", "+-1", "- 5", "x", "5x", "-2147483649", "12-4", "123x", "1+34", "1234x"}) {
    for (const char* before :
         {"spaces", "one-digit numbers", "ratings", "CRLF ratings", "packed numbers"}) {
      const bool ratings = std::string_view(before).ends_with("ratings");
      // After ratings, a block's worth of offsets is enough: their blocks all look alike.
      for (std::size_t at = ratings ? 67 : 2; at < 131; ++at) {
        // Spaces, one-digit numbers or four-digit ones up to the bad text.
        std::string text(at, ' ');
        if (ratings) {
          const std::string line_end = before[0] == 'C' ? "\r\n" : "\n";
          const std::size_t line = 4 + line_end.size();
          for (std::size_t i = at % line; i < at; i += line)
            text.replace(i, line, std::to_string(1000 + 7 * i) + line_end);
        } else if (before[0] == 'p') {
          // One-digit numbers with their signs, the last right before the bad text.
          text[0] = '9';
          for (std::size_t i = 2 + at % 2; i + 1 < at; i += 2)
            text.replace(i, 2, i % 4 == 0 ? "-3" : "+4");
        } else {
          text[0] = '9';
          for (std::size_t i = 2; before[0] == 'o' && i + 1 < at; i += 2)
            text[i] = '7';
        }
        text += bad + " 5 7" + std::string(100, ' ');
        expect_as_one_at_a_time(k, text, bad + " at " + std::to_string(at) + " after " + before);
      }
    }
  }
}

// Numbers of one length several to a line, the line's end another space
// than between them (as ratings are often written), at every phase of the
// lines: the data's end after each number, and bad text or another number in
// each one's place, with the same values, stops and errors as one at a time.
TEST_P(Kernels, SeveralToALineAtEveryPhase) {
  const kernel_under_test& k = GetParam();
  for (const std::string between : {" ", "\t"}) {
    for (const std::string line_end : {"\n", "\r\n"}) {
      for (const std::string number : {"7", "42", "2718", "-305", "1414213"}) {
        for (std::size_t phase = 0; phase < 5; ++phase) {
          // A line's end and a space after the number; one space and a
          // number one digit longer.
          std::string ends_line = number + line_end;
          ends_line += ' ';
          std::string then_longer = number + " 5";
          then_longer += number;
          for (std::size_t at = 0; at < 24; ++at) {
            for (const std::string& other : {number, number + "5", number + "x", std::string("x"),
                                             std::string("-"), ends_line, then_longer}) {
              for (const bool cut : {true, false}) {
                std::string text;
                for (std::size_t i = 0; i < 24; ++i) {
                  text += i == at ? other : number;
                  if (i == at && cut) break;
                  text += (i + 5 - phase) % 5 == 4 ? line_end : between;
                }
                std::string where = "\"";
                where += other;
                where += "\" at " + std::to_string(at) + ", phase " + std::to_string(phase);
                where += ", \"";
                where += between;
                where += "\" then \"";
                where += line_end;
                where += cut ? "\", the end after it" : "\"";
                expect_as_one_at_a_time(k, text, where);
              }
            }
          }
        }
      }
    }
  }
}

// Packed numbers of one to four digits, with one other token among them at
// every offset of two blocks: a number the blocks miss (leading zeros, out
// of range), bad text, a space, a number without a sign after it. The numbers
// around it end at signs anywhere in a block, so that a block the blocks miss
// may start inside one, or right after one that ends in it.
TEST_P(Kernels, PackedNumbersWithOneOtherTokenAtEveryOffset) {
  const kernel_under_test& k = GetParam();
  for (const std::string other :
       {"+000000000000000000005", "-0000000000000002147483648", "+99999999999", "-2147483649",
        "+2147483647", "-2147483648", "x", "+", "-x", "--5", "+-5", "5", " 5", " +5", "  -5 ",
        "\n7\n", " 53", "+123456789012345"}) {
    for (std::size_t at = 2; at < 140; ++at) {
      std::string text = "9 ";
      for (int i = 0; text.size() < at; ++i) {
        text += i % 3 == 0 ? '-' : '+';
        text += std::to_string(i % 7 == 6 ? 1000 + i : i % 10 + i / 10);
      }
      text += other;
      for (int i = 0; i < 60; ++i) {
        text += i % 2 == 0 ? '-' : '+';
        text += std::to_string(i < 40 || i % 5 != 4 ? i % 10 : 123);
      }
      text += std::string(100, ' ');
      expect_as_one_at_a_time(k, text, "\"" + other + "\" at " + std::to_string(at));
    }
  }
}

// Packed numbers of eight to ten digits (SSE4.1's own loop takes them),
// with one other token among them at every offset of two blocks and at each
// end of the data: the same numbers, the same error at the same place.
TEST_P(Kernels, LongPackedNumbersWithOneOtherTokenAtEveryOffset) {
  const kernel_under_test& k = GetParam();
  const auto packed_long = [](std::string& text, int i) {
    static constexpr const char* numbers[] = {"+12345678",  "-2147483648", "+2147483647",
                                              "-999999999", "+0012345678", "-10000000"};
    text += numbers[i % 6];
  };
  for (const std::string other :
       {"x", "+", "-", "-x", "--5", "+-5", "5", " 5", " +12345678", "\n-12345678\n", "+2147483648",
        "-2147483649", "+12345678901", "-00000000000000000000001", "+1", "-12", "/", ":", "\t"}) {
    for (std::size_t at = 2; at < 140; ++at) {
      std::string text = "9 ";
      for (int i = 0; text.size() < at; ++i)
        packed_long(text, i);
      text += other;
      for (int i = 0; i < 40; ++i)
        packed_long(text, i + 1);
      text += std::string(100, ' ');
      expect_as_one_at_a_time(k, text, "\"" + other + "\" at " + std::to_string(at));
    }
  }
  // The data ends anywhere in the numbers, read in pieces: a number is only
  // taken once its end has been seen.
  std::string text = "12345678";
  for (int i = 0; i < 60; ++i)
    packed_long(text, i);
  for (std::size_t size = 1; size <= text.size(); ++size) {
    const std::string cut = text.substr(0, size);
    const testing::read_all_result expected = testing::read_all(cut);
    for (const std::size_t chunk : {SIZE_MAX, std::size_t{16}, std::size_t{7}}) {
      testing::chunked_source source(cut, chunk);
      reader in(source, reader::min_capacity);
      participant_list list;
      const auto all = static_cast<std::int64_t>(expected.values.size());
      ASSERT_EQ(k.read_half(in, list, all + 1), expected.last) << k.name << ", " << size;
      ASSERT_EQ(ratings_of(list), expected.values) << k.name << ", " << size;
    }
  }
}

// Every byte that is no space, digit or sign, in a sign's place before a
// number's digits, in each sixteen bytes of a block: bad text, which the
// blocks must leave to the one-at-a-time reader, and never read as a sign.
TEST_P(Kernels, EveryOtherByteInASignsPlaceIsBadText) {
  const kernel_under_test& k = GetParam();
  for (int byte = 0; byte < 256; ++byte) {
    const auto c = static_cast<unsigned char>(byte);
    if (is_space(c) || is_digit(c) || c == '+' || c == '-') continue;
    // The blocks start after the first number: these are offsets 5, 22, 39 and 56.
    for (const std::size_t at :
         {std::size_t{70}, std::size_t{87}, std::size_t{104}, std::size_t{121}}) {
      std::string text(at, ' ');
      text[0] = '9';
      for (std::size_t i = 2; i + 1 < at; i += 2)
        text[i] = '7';
      text += static_cast<char>(c);
      text += "123 5 7" + std::string(100, ' ');
      expect_as_one_at_a_time(k, text,
                              "byte " + std::to_string(byte) + " at " + std::to_string(at));
    }
  }
}

// A number across a block boundary, then a block with nothing but its end
// and spaces, then less than a block's reach of numbers: the values, and the
// place where reading stops, at every shift and for gaps around a block.
TEST_P(Kernels, BlockOfSpacesAfterANumberThatRunsOn) {
  const kernel_under_test& k = GetParam();
  for (const int gap : {60, 63, 64, 65, 66, 70, 100, 127, 128, 140}) {
    for (std::size_t shift = 0; shift < 128; ++shift) {
      std::string text(shift + 2, ' ');
      text[0] = '3';
      text += "1 2 34" + std::string(static_cast<std::size_t>(gap), ' ') + "5 6 7 8 100 tail";
      expect_as_one_at_a_time(k, text,
                              "gap " + std::to_string(gap) + ", shift " + std::to_string(shift));
    }
  }
}

// A number as it stands in a text: where it starts and where the byte after
// it is.
struct placed_number {
  std::size_t start;
  std::size_t end;
  std::int32_t value;
};

// Plain numbers of 1 to 10 digits, each after one or two spaces: stretches
// of lone digits, and stretches of every length and sign.
std::string plain_numbers(std::mt19937& rng, std::vector<placed_number>& numbers) {
  static constexpr char spaces[] = " \n\t\r\v\f";
  std::string text(16, ' ');
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<std::int64_t> any(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<std::size_t> space(0, sizeof spaces - 2);
  while (text.size() < 6000) {
    const bool lone_digits = (text.size() / 500) % 2 == 0;
    for (int i = 0; i < 40; ++i) {
      std::int64_t value = lone_digits ? digit(rng) : any(rng);
      if (!lone_digits && percent(rng) < 30) value /= std::int64_t{1} << (percent(rng) % 31);
      // The ends of the range, where a range check is off by one if at all.
      if (!lone_digits && percent(rng) < 5) value = percent(rng) % 2 == 0 ? INT32_MIN : INT32_MAX;
      const std::size_t start = text.size();
      if (value >= 0 && !lone_digits && percent(rng) < 10) text += '+';
      text += std::to_string(value);
      numbers.push_back({start, text.size(), static_cast<std::int32_t>(value)});
      text += spaces[space(rng)];
      if (!lone_digits && percent(rng) < 20) text += spaces[space(rng)];
    }
  }
  // Kernels may load up to 64 bytes past a block's end.
  return text + std::string(128, ' ');
}

// Numbers packed with their signs (+3-5+7), as a generator writes them:
// stretches of one digit each, and stretches of every length where a space
// now and then comes between two, and a number after a space may go without
// its sign.
std::string packed_numbers(std::mt19937& rng, std::vector<placed_number>& numbers) {
  std::string text(16, ' ');
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<std::int64_t> any(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int> digit(-9, 9);
  while (text.size() < 6000) {
    const bool lone_digits = (text.size() / 500) % 2 == 0;
    for (int i = 0; i < 40; ++i) {
      std::int64_t value = lone_digits ? digit(rng) : any(rng);
      if (!lone_digits && percent(rng) < 50) value /= std::int64_t{1} << (percent(rng) % 31);
      if (!lone_digits && percent(rng) < 5) value = percent(rng) % 2 == 0 ? INT32_MIN : INT32_MAX;
      const std::size_t start = text.size();
      const bool after_end = text.back() == ' ';
      if (value >= 0 && !(after_end && percent(rng) < 50)) text += '+';
      text += std::to_string(value);
      numbers.push_back({start, text.size(), static_cast<std::int32_t>(value)});
      if (!lone_digits && percent(rng) < 10) text += ' ';
    }
  }
  return text + std::string(128, ' ');
}

// Whether a byte of text that is no space starts a number: the byte before it
// is a space, or the last digit of a number that the byte ends.
bool after_end_at(const std::string& text, std::size_t at) {
  const auto before = static_cast<unsigned char>(text[at - 1]);
  return is_space(before) || (is_digit(before) && !is_digit(static_cast<unsigned char>(text[at])));
}

// The whole-block path must take every block of plain numbers, wherever the
// block starts, and give what the numbers say: a block given back to be read
// number by number gets the right values too, but slowly.
void expect_blocks_taken_whole(const kernel_under_test& k, const std::string& text,
                               const std::vector<placed_number>& numbers) {
  std::size_t first = 0;  // the first number that starts at or after the block
  for (std::size_t at = 16; at + 128 <= text.size(); ++at) {
    while (first < numbers.size() && numbers[first].start < at)
      ++first;
    std::vector<std::int32_t> expected;
    std::uint64_t ends = 0;
    int last_end = 0;
    for (std::size_t i = first; i < numbers.size() && numbers[i].start < at + 64; ++i) {
      expected.push_back(numbers[i].value);
      last_end = static_cast<int>(numbers[i].end - at);
      if (last_end < 64) ends |= std::uint64_t{1} << last_end;
    }
    std::int32_t values[64] = {};
    const block_numbers found = k.parse_block(text.data() + at, after_end_at(text, at), values);
    ASSERT_EQ(found.count, static_cast<int>(expected.size())) << k.name << ", block at " << at;
    EXPECT_EQ(std::vector<std::int32_t>(values, values + found.count), expected) << "at " << at;
    EXPECT_EQ(found.ends, ends) << "at " << at;
    if (found.count > 0) {
      EXPECT_EQ(found.last_end, last_end) << "at " << at;
    }
    // Before a space it says nothing.
    if (!is_space(static_cast<unsigned char>(text[at + 64]))) {
      EXPECT_EQ(found.after_end, after_end_at(text, at + 64) ? 1U : 0U) << "at " << at;
    }
  }
}

TEST_P(Kernels, BlocksOfPlainNumbersAreTakenWhole) {
  const kernel_under_test& k = GetParam();
  if (k.parse_block == nullptr) GTEST_SKIP() << k.name << " reads no whole blocks";
  std::mt19937 rng(2024);
  std::vector<placed_number> numbers;
  const std::string text = plain_numbers(rng, numbers);
  expect_blocks_taken_whole(k, text, numbers);
}

TEST_P(Kernels, BlocksOfPackedNumbersAreTakenWhole) {
  const kernel_under_test& k = GetParam();
  if (k.parse_block == nullptr) GTEST_SKIP() << k.name << " reads no whole blocks";
  std::mt19937 rng(2025);
  std::vector<placed_number> numbers;
  const std::string text = packed_numbers(rng, numbers);
  expect_blocks_taken_whole(k, text, numbers);
}

// A kernel's parser for spaced text takes a block exactly as parse_block
// does, or not at all: it takes every block of numbers that spaces end,
// misses every block with a number that ends at anything else (packed after
// another, or run on into the next block to a sign), and may miss others. As
// the scan calls it, the number before the block ends at a space.
TEST_P(Kernels, SpacedBlocksAreTakenAsParseBlockTakesThem) {
  const kernel_under_test& k = GetParam();
  if (k.parse_spaced_block == nullptr) GTEST_SKIP() << k.name << " has no parser for spaced text";
  std::mt19937 rng(2026);
  for (const bool packed : {false, true}) {
    std::vector<placed_number> numbers;
    const std::string text = packed ? packed_numbers(rng, numbers) : plain_numbers(rng, numbers);
    std::size_t first = 0;
    int taken = 0;
    for (std::size_t at = 16; at + 128 <= text.size(); ++at) {
      while (first < numbers.size() && numbers[first].start < at)
        ++first;
      if (first > 0 && numbers[first - 1].end >= at &&
          !is_space(static_cast<unsigned char>(text[numbers[first - 1].end]))) {
        continue;
      }
      bool spaced = true;  // every number that starts here ends at a space
      for (std::size_t i = first; i < numbers.size() && numbers[i].start < at + 64; ++i)
        spaced = spaced && is_space(static_cast<unsigned char>(text[numbers[i].end]));
      const char* const block = text.data() + at;
      const std::uint64_t after_end = after_end_at(text, at) ? 1 : 0;
      std::int32_t whole[64] = {};
      std::int32_t values[64] = {};
      const block_numbers all = k.parse_block(block, after_end, whole);
      const block_numbers found = k.parse_spaced_block(block, after_end, values);
      if (!spaced) {
        EXPECT_LT(found.count, 0) << k.name << ", block at " << at;
        continue;
      }
      if (!packed) {
        ASSERT_GE(found.count, 0) << k.name << ", block at " << at;
      }
      if (found.count < 0) continue;
      ++taken;
      ASSERT_EQ(found.count, all.count) << "at " << at;
      EXPECT_EQ(std::vector<std::int32_t>(values, values + found.count),
                std::vector<std::int32_t>(whole, whole + all.count))
          << "at " << at;
      EXPECT_EQ(found.ends, all.ends) << "at " << at;
      if (!is_space(static_cast<unsigned char>(text[at + 64]))) {
        EXPECT_EQ(found.after_end, all.after_end) << "at " << at;
      }
      if (found.count > 0) {
        EXPECT_EQ(found.last_end, all.last_end) << "at " << at;
      }
    }
    EXPECT_GT(taken, 0) << packed;
  }
}

// avx2 takes numbers of up to fifteen digits in its blocks, leading zeros and
// all; no whole-block kernel takes a longer one, whatever its last sixteen
// digits say, nor lets it spoil the block before, which ends at a space. At
// every offset, between short numbers.
TEST_P(Kernels, FifteenDigitsAreTheLongestABlockTakes) {
  const kernel_under_test& k = GetParam();
  if (k.parse_block == nullptr) GTEST_SKIP() << k.name << " reads no whole blocks";
  for (const std::string number :
       {"000000000012345", "-000002147483648", "+000002147483647", "0000000000012345",
        "-0000002147483648", "+0000000000000000", "00000000000000000000000000000007"}) {
    const std::size_t digits = number.size() - (number[0] == '-' || number[0] == '+' ? 1 : 0);
    if (digits <= 15 && k.name != "avx2") continue;
    for (std::size_t shift = 0; shift < 64; ++shift) {
      std::string text(16, ' ');
      std::vector<placed_number> numbers;
      for (int i = 0; i < 30; ++i) {
        numbers.push_back({text.size(), text.size() + 2, 12});
        text += "12 ";
      }
      text += std::string(shift, ' ');
      const std::size_t start = text.size();
      numbers.push_back(
          {start, start + number.size(), static_cast<std::int32_t>(std::stoll(number))});
      text += number;
      for (int i = 0; i < 40; ++i) {
        text += " 5";
        numbers.push_back({text.size() - 1, text.size(), 5});
      }
      text += std::string(128, ' ');
      if (digits <= 15) {
        expect_blocks_taken_whole(k, text, numbers);
        continue;
      }
      std::int32_t values[64] = {};
      EXPECT_EQ(k.parse_block(text.data() + start - shift, 1, values).count, -1)
          << k.name << ", " << number << " at " << shift;
      // The block that ends where the number starts.
      const std::size_t before = start - 64;
      const auto in_block = std::count_if(
          numbers.begin(), numbers.end(),
          [&](const placed_number& n) { return n.start >= before && n.start < start; });
      EXPECT_EQ(k.parse_block(text.data() + before, after_end_at(text, before), values).count,
                static_cast<int>(in_block))
          << k.name << ", " << number << " after " << shift;
    }
  }
}

// A number without a sign, then every other byte a sign: 33 numbers that
// start in a block, one more than spaced text has. The values go to a buffer
// of exactly the room that parse_block may use (AddressSanitizer checks).
TEST_P(Kernels, ThirtyThreeNumbersInABlock) {
  const kernel_under_test& k = GetParam();
  if (k.parse_block == nullptr) GTEST_SKIP() << k.name << " reads no whole blocks";
  std::string text = std::string(16, ' ') + "5";
  std::vector<std::int32_t> expected{5};
  while (text.size() < 16 + 65) {
    expected.push_back(text.size() % 4 == 1 ? 7 : -7);
    text += expected.back() < 0 ? "-7" : "+7";
  }
  text += std::string(128, ' ');
  const auto values = std::make_unique<std::int32_t[]>(40);
  const block_numbers found = k.parse_block(text.data() + 16, 1, values.get());
  ASSERT_EQ(found.count, 33) << k.name;
  EXPECT_EQ(std::vector<std::int32_t>(values.get(), values.get() + 33), expected);
  EXPECT_EQ(found.last_end, 65);
}

// parse_block reads from 16 bytes before a block to as far as the kernel
// says, and no further (AddressSanitizer checks, on a buffer that ends
// there): four-digit ratings with LF or CRLF at every phase, after a space
// or inside a number, one digit a line, and longer numbers.
TEST_P(Kernels, WholeBlocksReadNoFurtherThanTheirReach) {
  const kernel_under_test& k = GetParam();
  if (k.parse_block == nullptr) GTEST_SKIP() << k.name << " reads no whole blocks";
  std::string ratings;
  for (int i = 0; i < 40; ++i)
    ratings += std::to_string(1000 + 37 * i) + "\n";
  std::string digits;
  for (int i = 0; i < 60; ++i)
    digits += std::to_string(i % 10) + "\n";
  std::string longer;
  for (int i = 0; i < 3; ++i)
    longer += "123456 -2147483648 77 +9 2147483647 1 -5 123456789 42 ";
  // A block that starts four digits before a space inside a longer number.
  const std::string five_digits = ratings.substr(0, 50) + "12345\n" + ratings;
  // The same with CRLF: after the longer number, the first start is at six.
  std::string crlf;
  for (int i = 0; i < 40; ++i)
    crlf += std::to_string(1000 + 37 * i) + "\r\n";
  const std::string crlf_five_digits = crlf.substr(0, 60) + "12345\r\n" + crlf;
  for (const std::string& text : {ratings, five_digits, crlf, crlf_five_digits, digits, longer}) {
    const auto reads = static_cast<std::size_t>(k.block_reads);
    for (std::size_t at = 16; at + reads <= text.size(); ++at) {
      const auto buffer = std::make_unique<char[]>(16 + reads);
      std::copy_n(text.data() + at - 16, 16 + reads, buffer.get());
      std::int32_t values[64] = {};
      const block_numbers found = k.parse_block(
          buffer.get() + 16, is_space(static_cast<unsigned char>(text[at - 1])), values);
      ASSERT_GE(found.count, 0) << k.name << ", block at " << at;
    }
  }
}

// Four-digit ratings one a line, the shape that the kernels read five bytes
// at a time (six with CRLF), with one other number among them: it falls at
// every offset of a block as the blocks step over the text, and so does a
// number that runs on into the next block. An other that ends in a space is
// a whole line: one space, two or three where the others have their line end.
TEST_P(Kernels, RatingsWithOneOtherNumberAreTakenWhole) {
  const kernel_under_test& k = GetParam();
  if (k.parse_block == nullptr) GTEST_SKIP() << k.name << " reads no whole blocks";
  for (const std::string line_end : {"\n", "\r\n"}) {
    for (const std::string other :
         {"12345", "7", "123", "-1234", "+1234", "-123", "+999", "-7", "0000", "9999", "1234\n",
          "1234\n\n", "1234 \t\n", "2147483647", "-2147483648"}) {
      std::vector<placed_number> numbers;
      std::string text(16, '\n');
      const auto add = [&](const std::string& number) {
        const std::size_t start = text.size();
        text += number;
        std::int32_t value = 0;
        const std::size_t digits = std::min(number.find_first_of(" \t\n"), number.size());
        ASSERT_EQ(parse_int32(number.data(), number.data() + digits, value).ec, std::errc{});
        numbers.push_back({start, start + digits, value});
        if (digits == number.size()) text += line_end;
      };
      for (int i = 0; i < 30; ++i)
        add(std::to_string(1000 + 67 * i));
      add(other);
      for (int i = 0; i < 30; ++i)
        add(std::to_string(2999 - 59 * i));
      text += std::string(128, ' ');
      SCOPED_TRACE("\"" + other + "\" among ratings, line end of " +
                   std::to_string(line_end.size()));
      expect_blocks_taken_whole(k, text, numbers);
    }
  }
}

// Lines of two numbers, one digit and three ("7 123\n"): their spaces repeat
// every six bytes as a pair, but not one of adjacent bytes as in four-digit
// "\r\n" ratings. A block that starts inside a longer first number, a line
// whose second number is longer some lines on, at every offset of a block:
// both at once gave AVX2's "\r\n" way a block whose three-digit numbers it
// read as four bytes each.
TEST_P(Kernels, LinesOfAOneDigitAndAThreeDigitNumber) {
  const kernel_under_test& k = GetParam();
  for (const std::string line_end : {"\n", "\r\n"}) {
    for (const std::string first : {"12", "123", "1234", "+1"}) {
      for (int gap = 8; gap <= 11; ++gap) {
        std::vector<placed_number> numbers;
        std::string text(16, '\n');
        const auto add = [&](const std::string& number, const std::string& after) {
          std::int32_t value = 0;
          ASSERT_EQ(parse_int32(number.data(), number.data() + number.size(), value).ec,
                    std::errc{});
          numbers.push_back({text.size(), text.size() + number.size(), value});
          text += number + after;
        };
        const auto line = [&](const std::string& one, const std::string& other) {
          add(one, " ");
          add(other, line_end);
        };
        int i = 0;
        const auto plain_lines = [&](int count) {
          for (; count > 0; --count, ++i)
            line(std::to_string(i % 10), std::to_string(100 + 37 * i % 900));
        };
        plain_lines(12);
        line(first, "345");
        plain_lines(gap);
        for (const std::string longer : {"7890", "78901", "7"}) {
          line("6", longer);
          plain_lines(gap);
        }
        plain_lines(12);
        const std::string blocks = text + std::string(128, ' ');
        SCOPED_TRACE("\"" + first + "\" first, " + std::to_string(gap) + " lines on, line end of " +
                     std::to_string(line_end.size()));
        if (k.parse_block != nullptr) expect_blocks_taken_whole(k, blocks, numbers);
        for (std::size_t shift = 0; shift < 64; ++shift) {
          std::string shifted(shift + 1, ' ');
          shifted[0] = '9';
          expect_as_one_at_a_time(k, shifted + text.substr(16) + " end",
                                  "shift " + std::to_string(shift));
        }
      }
    }
  }
}

// A run of spaces long enough to fill whole blocks, then numbers (enough of
// them for the block path), the run's length stepping them over every offset
// in a block.
TEST_P(Kernels, ReadManyAfterBlocksOfSpaces) {
  const kernel_under_test& k = GetParam();
  std::vector<std::int32_t> expected = {12, -345};
  std::string tail;
  for (std::int32_t i = 0; i < 30; ++i) {
    expected.push_back(i % 2 == 0 ? 1000000 + i : -i);
    tail += std::to_string(expected.back()) + (i % 3 == 0 ? "\n" : " ");
  }
  for (std::size_t gap = 60; gap < 200; ++gap) {
    const std::string text = "12 -345 " + std::string(gap, ' ') + tail;
    memory_source source(text);
    reader in(source);
    participant_list list;
    ASSERT_EQ(k.read_half(in, list, static_cast<std::int64_t>(expected.size())), token_status::ok);
    ASSERT_EQ(ratings_of(list), expected) << k.name << ", gap " << gap;
  }
}

// Stretches that the blocks cannot take (numbers packed with their signs,
// numbers with forty leading zeros) between stretches that they take, each
// long or short: the blocks give up in the one kind and come back in the
// other, anywhere in a buffer and across refills, and the counts asked for
// end inside either kind.
TEST_P(Kernels, ReadManyInAndOutOfStretchesTheBlocksMiss) {
  const kernel_under_test& k = GetParam();
  std::mt19937 rng(31);
  std::uniform_int_distribution<int> kind(0, 3);
  std::uniform_int_distribution<int> run(1, 300);
  std::uniform_int_distribution<int> rating(1000, 3000);
  for (int trial = 0; trial < 40; ++trial) {
    std::string text = " ";
    for (int stretch = 0; stretch < 12; ++stretch) {
      const int kind_here = kind(rng);
      for (int i = run(rng) * (stretch % 3 == 0 ? 20 : 1); i > 0; --i) {
        const int value = rating(rng) * (i % 3 == 0 ? -1 : 1);
        const std::string digits = std::to_string(value < 0 ? -value : value);
        switch (kind_here) {
          case 0:  // packed: every number signed, nothing between them
            text += value < 0 ? '-' : '+';
            text.append(digits, 0, 1 + static_cast<std::size_t>(i % 4));
            break;
          case 1:  // leading zeros, more than the kernels' parsers skip at once too
            if (value < 0) text += '-';
            text.append(static_cast<std::size_t>(7 + i % 70), '0').append(digits) += '\n';
            break;
          case 2:  // ratings one a line
            text += digits + "\n";
            break;
          default:  // any number, one a line
            text += std::to_string(static_cast<std::int32_t>(rng())) + "\n";
        }
      }
      if (kind_here == 0) text += ' ';
    }
    // The end, or an error, where a number's turn is as the stretch before
    // it left the gate; half of them after padded numbers.
    if (trial % 2 == 0) {
      for (int i = 0; i < 40; ++i)
        text.append(40, '0').append(std::to_string(rating(rng))) += '\n';
    }
    static constexpr const char* tails[] = {"",
                                            "x",
                                            "+",
                                            "99999999999",
                                            "000000000000000000000000000012x",
                                            "-000000000000000000000000000002147483649",
                                            "0000000000000000000000000000000000000000"};
    text += tails[trial % 7];
    const testing::read_all_result expected = testing::read_all(text);
    const auto all = static_cast<std::int64_t>(expected.values.size());
    for (const std::size_t chunk : {SIZE_MAX, std::size_t{1000}, std::size_t{77}}) {
      testing::chunked_source source(text, chunk);
      reader in(source, trial % 2 == 0 ? reader::default_capacity : std::size_t{4096});
      participant_list list;
      const std::int64_t first = 1 + trial * all / 41;
      ASSERT_EQ(k.read_half(in, list, first), token_status::ok);
      // One more than there is: the last read fails as the reference's does.
      ASSERT_EQ(k.read_half(in, list, all - first + 1), expected.last);
      ASSERT_EQ(ratings_of(list), expected.values) << k.name << ", trial " << trial;
      if (expected.last != token_status::end_of_input) {
        ASSERT_EQ(in.quote(), expected.quote);
      }
    }
  }
}

// Zero-padded numbers after a stretch of them, so that every kernel reads
// them in its loop for padded numbers (the blocks and the runs miss them):
// `shift` more zeros in the number before the one under test place it at
// every offset of a block.
std::string after_padded_numbers(std::size_t shift, const std::string& token) {
  std::string text = "9\n";
  for (int i = 0; i < 20; ++i)
    text.append(i % 2 == 0 ? "-" : "").append(40, '0').append(std::to_string(1000 + i)) += '\n';
  text.append(40 + shift, '0').append("77\n").append(token);
  for (int i = 0; i < 20; ++i)
    text.append("\n-").append(40, '0').append(std::to_string(i));
  return text + std::string(100, ' ');
}

// Runs of zeros of every length around the words, 16, 32 and 64 bytes that
// kernels pass over at once, and past a step plus the sixteen bytes of
// digits, at every offset of a block, behind each sign, before digits in and
// just out of the range, eleven digits, seventeen whose last sixteen are in
// range, or none ("-0000", "+000").
TEST_P(Kernels, ZeroRunsOfEveryLengthAtEveryOffset) {
  const kernel_under_test& k = GetParam();
  static constexpr const char* signs[] = {"", "-", "+"};
  static constexpr const char* digits[] = {
      "",  "5",  "2147483647", "2147483648", "-2147483648", "12345678901", "10000000000000005",
      "9", "100"};
  static constexpr const char* after[] = {"\n", " ", "\r\n", "+1", "-1"};
  for (std::size_t zeros = 0; zeros <= 100; ++zeros) {
    for (std::size_t shift = 0; shift < 64; ++shift) {
      const std::size_t pick = zeros + shift;
      // A minus among the digits stands for a sign before the zeros.
      std::string_view d = digits[pick % std::size(digits)];
      const bool minus = d.starts_with('-');
      if (minus) d.remove_prefix(1);
      std::string token(minus ? "-" : signs[pick % 3]);
      token.append(zeros, '0').append(d).append(after[shift % std::size(after)]);
      expect_as_one_at_a_time(k, after_padded_numbers(shift, token),
                              "\"" + token + "\", shift " + std::to_string(shift));
    }
  }
}

// Bad text at every place of a padded number and right after it: the same
// error at the same place, and the same numbers before it, as the reader's.
TEST_P(Kernels, BadTextInAndAfterZeroRuns) {
  const kernel_under_test& k = GetParam();
  for (const std::size_t zeros :
       std::initializer_list<std::size_t>{1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 40, 63, 64, 65, 80}) {
    // Appended: GCC 12 -O3 took "-" + std::string(zeros, '0') for an overlapping
    // copy (-Wrestrict), wrongly, once the file's inlining shifted.
    const std::string number = std::string("-").append(zeros, '0').append("2147483647");
    for (std::size_t at = 0; at <= number.size(); ++at) {
      for (const char bad : {'x', '-', '+', '\0', '/', ':'}) {
        std::string token = number;
        token.insert(at, 1, bad);
        expect_as_one_at_a_time(k, after_padded_numbers((zeros + at) % 64, token),
                                "\"" + token + "\"");
      }
    }
  }
}

// Padded numbers whose data ends inside the zeros or right after the
// digits, in pieces that end anywhere, in buffers as small as they come: a
// number is only taken once its end has been seen.
TEST_P(Kernels, DataEndsInsideZeroRuns) {
  const kernel_under_test& k = GetParam();
  for (std::size_t zeros = 1; zeros <= 70; ++zeros) {
    for (const char* tail : {"", "12", "-", "-0"}) {
      std::string text = "9\n";
      for (int i = 0; i < 40; ++i)
        text.append(i % 3 == 0 ? "-" : "").append(zeros, '0').append(std::to_string(i)) += '\n';
      text.append(tail).append(zeros, '0');
      if (zeros % 2 == 0) text += "12";
      const testing::read_all_result expected = testing::read_all(text);
      const auto all = static_cast<std::int64_t>(expected.values.size());
      for (const std::size_t chunk : {SIZE_MAX, std::size_t{64}, std::size_t{37}, zeros + 3}) {
        for (const std::size_t capacity : {reader::min_capacity, std::size_t{4096}}) {
          testing::chunked_source source(text, chunk);
          reader in(source, capacity);
          participant_list list;
          const std::string where = std::to_string(zeros) + " zeros, tail \"" + tail +
                                    "\", chunk " + std::to_string(chunk);
          ASSERT_EQ(k.read_half(in, list, all + 1), expected.last) << k.name << ", " << where;
          ASSERT_EQ(ratings_of(list), expected.values) << k.name << ", " << where;
          if (expected.last != token_status::end_of_input) {
            ASSERT_EQ(in.quote(), expected.quote) << k.name << ", " << where;
          }
        }
      }
    }
  }
}

TEST_P(Kernels, ReadManyStopsRightAfterTheLastNumber) {
  const kernel_under_test& k = GetParam();
  // Exactly the numbers there are asked for; what follows must stay unread.
  std::string text;
  for (int i = 0; i < 40; ++i)
    text += "12 ";
  text += "x";
  memory_source source(text);
  reader in(source);
  participant_list list;
  ASSERT_EQ(k.read_half(in, list, 40), token_status::ok);
  EXPECT_EQ(list.size(), 40U);
  std::int32_t value = 0;
  EXPECT_EQ(in.next(value), token_status::not_a_number);
  EXPECT_EQ(in.quote(), "\"x\"");
}

// The champion that the list notes while a kernel reads (whole-block kernels
// parse into the list in place) is the last of the highest: ties in every
// batch, over segment boundaries, and after a segment widens.
TEST_P(Kernels, ChampionNotedWhileReading) {
  const kernel_under_test& k = GetParam();
  constexpr std::size_t total = int32_segments::segment_size + 3000;
  struct shape {
    const char* name;
    std::size_t narrow;  // one-digit ratings first
    std::int32_t first;  // the first rating
  };
  for (const shape& c : {shape{"ties", 0, 1 << 20}, shape{"narrow_first", 3000, 1},
                         shape{"highest_first", 0, 1 << 30}}) {
    std::mt19937 rng(5);
    std::string text = std::to_string(c.first);
    std::vector<std::int32_t> expected{c.first};
    while (expected.size() < total) {
      const auto tie = static_cast<std::int32_t>(rng() % 4);
      expected.push_back(expected.size() < c.narrow ? tie : (1 << 20) + tie);
      // The highest of all, early and twice inside a batch late in the text.
      if (c.first != 1 << 30 && (expected.size() == 10 || expected.size() == total - 2500 ||
                                 expected.size() == total - 2496)) {
        expected.back() = 1 << 21;
      }
      text += ' ' + std::to_string(expected.back());
    }
    text += '\n';
    memory_source source(text);
    reader in(source);
    participant_list list;
    ASSERT_EQ(k.read_half(in, list, static_cast<std::int64_t>(total)), token_status::ok);
    ASSERT_EQ(ratings_of(list), expected) << c.name;
    std::size_t best = 0;
    for (std::size_t i = 0; i < total; ++i) {
      if (expected[i] >= expected[best]) best = i;
    }
    EXPECT_EQ(list.champion(), list[best]) << k.name << ", " << c.name;
  }
}

// The kernel asked for is the one that reads, where the processor has it;
// elsewhere the portable one does.
TEST(KernelDispatch, TheKernelAskedForRuns) {
  std::string text = "8";
  for (int i = 0; i < 256; ++i) {
    text += ' ';
    text += std::to_string(i % 7);
  }
  for (const kernel_entry& k : all_kernels()) {
    memory_source source(text);
    const kernel_verdict v = read_tournament(source, reader::default_capacity, k.kind);
    EXPECT_EQ(v.message, "");
    EXPECT_EQ(v.used, k.supported() ? k.kind : kernel::scalar) << k.name;
  }
  // Unasked, the program reads with the last kernel of the table that the
  // processor has and that dispatch may choose.
  kernel fastest = kernel::scalar;
  for (const kernel_entry& k : all_kernels()) {
    if (k.supported() && k.dispatchable) fastest = k.kind;
  }
  memory_source source(text);
  EXPECT_EQ(read_tournament(source).used, fastest);
}

// Dispatch passes over a row that it may not choose, or that the processor
// does not run, however late in the table; the first row where none is left.
TEST(KernelDispatch, ChoosesOnlyRowsThatLetIt) {
  constexpr auto runs = []() noexcept { return true; };
  constexpr auto lacks = []() noexcept { return false; };
  auto row = [&](kernel kind, bool supported, bool dispatchable) {
    kernel_entry e = all_kernels()[0];
    e.kind = kind;
    e.supported = supported ? +runs : +lacks;
    e.dispatchable = dispatchable;
    return e;
  };
  struct dispatch_case {
    const char* what;
    std::vector<kernel_entry> rows;
    kernel chosen;
  };
  const std::vector<dispatch_case> cases = {
      {"all may be chosen",
       {row(kernel::scalar, true, true), row(kernel::sse41, true, true),
        row(kernel::avx2, true, true)},
       kernel::avx2},
      {"the last may not",
       {row(kernel::scalar, true, true), row(kernel::sse41, true, true),
        row(kernel::avx2, true, false)},
       kernel::sse41},
      {"one between may not",
       {row(kernel::scalar, true, true), row(kernel::sse41, true, false),
        row(kernel::avx2, false, true)},
       kernel::scalar},
      {"the last is not run",
       {row(kernel::scalar, true, true), row(kernel::sse41, true, true),
        row(kernel::avx2, false, true)},
       kernel::sse41},
      // Past such a row, a later one is still chosen.
      {"one between may not, the last may",
       {row(kernel::scalar, true, true), row(kernel::sse41, true, false),
        row(kernel::avx2, true, true)},
       kernel::avx2},
      {"one between is not run, the last is",
       {row(kernel::scalar, true, true), row(kernel::sse41, false, true),
        row(kernel::avx2, true, true)},
       kernel::avx2},
      {"none may be chosen",
       {row(kernel::avx512, true, false), row(kernel::avx2, true, false)},
       kernel::avx512},
  };
  for (const dispatch_case& c : cases) {
    EXPECT_EQ(dispatch_among(c.rows).kind, c.chosen) << c.what;
  }
}

// Dispatch on a processor named from outside: RUNNER_UP_EXPECT_KERNEL, set
// by .ci/emulated-x86 for each processor model it emulates, names the kernel
// that must be chosen there. The kernels before it in the table must be
// supported and those after it not, so that a support check that is always
// true, or always false, fails on some model. Unset, the test only says
// which kernel was chosen.
TEST(KernelDispatch, ChoosesTheKernelExpectedOnThisProcessor) {
  const kernel_entry& chosen = kernel_for(best_kernel());
  const char* const expected = std::getenv("RUNNER_UP_EXPECT_KERNEL");
  if (expected == nullptr) {
    GTEST_SKIP() << "dispatch chose the " << chosen.name
                 << " kernel; RUNNER_UP_EXPECT_KERNEL is not set";
  }
  // Printed only where a kernel is expected, so that the emulated run sees
  // that this test ran and did not skip.
  std::printf("dispatch chose the %.*s kernel, expected %s\n", static_cast<int>(chosen.name.size()),
              chosen.name.data(), expected);
  EXPECT_EQ(chosen.name, expected);
  const auto kernels = all_kernels();
  const auto named = std::find_if(kernels.begin(), kernels.end(),
                                  [&](const kernel_entry& k) { return k.name == expected; });
  ASSERT_NE(named, kernels.end()) << "no kernel named " << expected;
  // Rows that dispatch may not choose stand anywhere in the table.
  for (auto k = kernels.begin(); k != kernels.end(); ++k) {
    if (k->dispatchable) {
      EXPECT_EQ(k->supported(), k <= named) << k->name;
    }
  }
  // The program reads with it.
  memory_source source("1 5 6\n");
  const kernel_verdict v = read_tournament(source);
  EXPECT_EQ(v.message, "");
  EXPECT_EQ(v.used, named->kind);
}

// The tests' pieces of every kernel are the registry's rows, in its order:
// a kernel added to the registry and not to kernel_pieces.h fails here.
TEST(KernelPieces, EveryRowOfTheRegistry) {
  const std::vector<kernel_under_test> kernels = testing::kernels_under_test();
  const auto rows = all_kernels();
  ASSERT_EQ(kernels.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(kernels[i].kind, rows[i].kind) << rows[i].name;
    EXPECT_EQ(kernels[i].name, rows[i].name);
    EXPECT_EQ(kernels[i].read_half, rows[i].read_half) << rows[i].name;
  }
}

INSTANTIATE_TEST_SUITE_P(All, Kernels, ::testing::ValuesIn(testing::kernels_under_test()),
                         kernel_test_name);

}  // namespace
}  // namespace runner_up
