// Runs of short numbers, a word at a time: the word tests byte by byte, and
// the runs against the one-at-a-time reader.
#include "kernels/generic/short_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "input/reader.h"
#include "kernels/generic/block_scan.h"
#include "kernels/scalar.h"
#include "kernels/sse41.h"
#include "read_all.h"

namespace runner_up {
namespace {

std::uint64_t word_of(const unsigned char (&bytes)[8]) {
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i)
    word = word << 8 | bytes[i];
  return word;  // bytes[0] in the low bits, as load8 gives it
}

TEST(ShortRuns, SpaceBytesMatchEveryByteAtEveryPlace) {
  for (const int fill : {0x20, 0x30, 0x09, 0x0D, 0x80, 0xA0, 0xFF, 0x00}) {
    for (int at = 0; at < 8; ++at) {
      for (int b = 0; b < 256; ++b) {
        unsigned char bytes[8];
        std::fill(std::begin(bytes), std::end(bytes), static_cast<unsigned char>(fill));
        bytes[at] = static_cast<unsigned char>(b);
        const std::uint64_t found = detail::space_bytes(word_of(bytes));
        for (int i = 0; i < 8; ++i) {
          ASSERT_EQ((found >> (8 * i + 7)) & 1, is_space(bytes[i]) ? 1U : 0U)
              << "byte " << b << " at " << at << ", fill " << fill << ", place " << i;
        }
        ASSERT_EQ(found & 0x7F7F7F7F7F7F7F7FU, 0U);
      }
    }
  }
}

TEST(ShortRuns, FourDigitsOfEveryValue) {
  for (std::uint32_t v = 0; v < 10000; ++v) {
    const std::uint32_t x = (v / 1000) | (v / 100 % 10) << 8 | (v / 10 % 10) << 16 | (v % 10) << 24;
    ASSERT_EQ(detail::four_digits(x), v);
  }
}

// The digit values of v, `count` of them, the first (the highest) in the low byte.
std::uint64_t digit_bytes_of(std::uint64_t v, int count) {
  std::uint64_t x = 0;
  for (int i = count - 1; i >= 0; --i, v /= 10)
    x |= (v % 10) << (8 * i);
  return x;
}

TEST(ShortRuns, TwoAndEightDigitsOfManyValues) {
  for (std::uint64_t v = 0; v < 100; ++v) {
    // The bytes above the two do not count.
    ASSERT_EQ(detail::two_digits(digit_bytes_of(v, 2) | 0x0909090909090000U), v);
  }
  // Every digit in every place, the edges, and a spread of the rest.
  for (std::uint64_t i = 0; i <= 100000; ++i) {
    const std::uint64_t v = i == 100000 ? 99999999 : i * 9973 % 100000000;
    ASSERT_EQ(detail::eight_digits(digit_bytes_of(v, 8)), v);
  }
}

// Where each number of a text ends, as the one-at-a-time reader reads it.
std::vector<std::size_t> number_ends(const std::string& text) {
  std::vector<std::size_t> ends;
  const char* p = text.data();
  const char* const last = p + text.size();
  for (;;) {
    while (p != last && is_space(static_cast<unsigned char>(*p)))
      ++p;
    std::int32_t value = 0;
    const parse_result r = parse_int32(p, last, value);
    if (r.ec != std::errc{}) return ends;
    ends.push_back(static_cast<std::size_t>(r.ptr - text.data()));
    p = r.ptr;
  }
}

struct run_case {
  std::string text;
  std::size_t from;          // where the reader stands: the start or a number's end
  std::int64_t count;        // numbers asked for
  std::int64_t expected;     // numbers the runs take
  std::int64_t again = 1;    // what it returns
  bool packed_only = false;  // between runs, only numbers that a sign follows
};

void PrintTo(const run_case& c, std::ostream* os) {
  *os << '"' << c.text << "\" from " << c.from << ", " << c.count
      << (c.packed_only ? ", packed only" : "");
}

class ShortRunsTable : public ::testing::TestWithParam<run_case> {};

// Takes exactly the numbers expected, each as the reader reads it, stops
// right after the last, and asks to be called again soon unless it found
// nothing to take or runs too short to pay.
TEST_P(ShortRunsTable, TakeWhatTheReaderReads) {
  const run_case& c = GetParam();
  // As in the reader's buffer: padding in front, a sentinel at the end, then
  // bytes that would change every result if they were read as data.
  constexpr std::size_t front = 16;
  std::string buffer =
      std::string(front, '7') + c.text + '\0' + std::string(short_parse_overread + 8, '7');
  char* pos = buffer.data() + front + c.from;
  const char* const end = buffer.data() + front + c.text.size();

  std::vector<std::int32_t> all = testing::read_all(c.text).values;
  const std::vector<std::size_t> ends = number_ends(c.text);
  std::size_t before = 0;  // numbers that end before `from`
  while (before < ends.size() && ends[before] <= c.from)
    ++before;

  std::vector<std::int32_t> got;
  std::int64_t count = c.count;
  auto sink = [&got](std::int32_t v) { got.push_back(v); };
  const std::int64_t again =
      c.packed_only ? read_short_runs<between_runs::packed_only>(pos, end, count, sink)
                    : read_short_runs<between_runs::every_number>(pos, end, count, sink);

  ASSERT_EQ(static_cast<std::int64_t>(got.size()), c.expected);
  EXPECT_EQ(count, c.count - c.expected);
  const auto first = all.begin() + static_cast<std::ptrdiff_t>(before);
  EXPECT_EQ(got, std::vector<std::int32_t>(first, first + c.expected));
  const std::size_t stop = c.expected == 0 ? c.from : ends[before + got.size() - 1];
  EXPECT_EQ(static_cast<std::size_t>(pos - buffer.data()), front + stop);
  EXPECT_EQ(again, c.again);
}

std::string repeated(const std::string& number, int times, const std::string& line_end = "\n") {
  std::string text;
  for (int i = 0; i < times; ++i)
    text += number + line_end;
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    Edges, ShortRunsTable,
    ::testing::Values(
        // Every length a run takes, and the first it leaves; with signs too.
        run_case{repeated("7", 10), 0, 100, 10}, run_case{repeated("42", 10), 0, 100, 10},
        run_case{repeated("123", 10), 0, 100, 10}, run_case{repeated("2718", 10), 0, 100, 10},
        run_case{repeated("31415", 10), 0, 100, 10}, run_case{repeated("271828", 10), 0, 100, 10},
        run_case{repeated("1414213", 10), 0, 100, 10},
        run_case{repeated("99999999", 10), 0, 100, 10},
        run_case{repeated("-99999999", 10), 0, 100, 10},
        run_case{repeated("+12345678", 10), 0, 100, 10}, run_case{repeated("-5", 10), 0, 100, 10},
        // Nine and ten digits, between runs, up to the edges of the range.
        run_case{repeated("123456789", 10), 0, 100, 10},
        run_case{repeated("-123456789", 10), 0, 100, 10},
        run_case{repeated("2147483647", 3), 0, 100, 3},
        run_case{repeated("-2147483648", 3), 0, 100, 3},
        run_case{repeated("2147483648", 3), 0, 100, 0, short_run_retry},
        run_case{"-2147483649 ", 0, 100, 0, short_run_retry},
        run_case{"+2147483647 -2147483648 ", 0, 100, 2},
        // Eleven digits, or ten behind a leading zero, are the one-at-a-time reader's.
        run_case{"5 12345678901 ", 0, 100, 1, short_run_retry},
        run_case{"5 10000000000 ", 0, 100, 1, short_run_retry},
        run_case{"5 -00000000001 ", 0, 100, 1, short_run_retry},
        run_case{"5 -01234567890 ", 0, 100, 1, short_run_retry},
        run_case{"-0123456789 ", 0, 100, 1},
        // Packed text: a sign ends a number and starts the next.
        run_case{"+3-5-7+0 ", 0, 100, 4}, run_case{"+3-5-7+0 ", 0, 100, 3, 1, true},
        run_case{"-1+2-3 123456789 5 ", 0, 100, 5},
        run_case{"-1+2-3 123456789 5 ", 0, 100, 2, 1, true}, run_case{"12-345+6789012 ", 0, 100, 3},
        run_case{"12-345+6789012 ", 0, 100, 2, 1, true},
        // Numbers that a space follows, other than in runs, are left to a kernel's blocks.
        run_case{repeated("123456789", 10), 0, 100, 0, short_run_retry, true},
        run_case{repeated("1234", 10), 0, 100, 10, 1, true},
        // Leading zeros count as digits: eight of them are a run, nine are not.
        run_case{repeated("00000001", 4) + repeated("0000001", 4) + repeated("00000000", 4), 0, 100,
                 12},
        run_case{"000000001 ", 0, 100, 1}, run_case{"000000001 ", 0, 100, 0, 1, true},
        // Near the end a miss is not judged; two looks in a row that find runs
        // of one or two numbers are too short, and the numbers between runs
        // take what follows; after one, the next look may find a run.
        run_case{"123456789 ", 0, 100, 1}, run_case{"123456789 ", 0, 100, 0, 1, true},
        run_case{"1 -2 3 -4 5 -6 7 -8 9 -1 2 -3 ", 0, 100, 12},
        run_case{"1 -2 3 -4 5 -6 7 -8 9 -1 2 -3 ", 0, 100, 2, short_run_retry, true},
        run_case{"12 34 5 6 7 8 9 1 2 3 4 5 6 ", 0, 100, 13},
        run_case{"12 34 5 6 7 8 9 1 2 3 4 5 6 ", 0, 100, 13, 1, true},
        run_case{"12 34 5 67 8 9 1 2 3 4 5 6 ", 0, 100, 12},
        run_case{"12 34 5 67 8 9 1 2 3 4 5 6 ", 0, 100, 3, short_run_retry, true},
        run_case{"-0 +0 -00 ", 0, 100, 3},
        // The length changes: a new run.
        run_case{repeated("1234", 4) + repeated("12", 4) + repeated("-3", 4) + repeated("+44", 4) +
                     repeated("7", 4),
                 0, 100, 20},
        run_case{"1 2 3 4 5 6 7 8 9 12345678 1 ", 0, 100, 11},
        // The last number touches the end and may go on; a count stops early.
        run_case{"1 2 3", 0, 100, 2}, run_case{"1 2 3 4 5 6 7 8 9 ", 0, 5, 5},
        run_case{"1 2 3 4 5 6 7 8 9 ", 0, 4, 4},
        run_case{"1 2 3 4 5 6 7 8 9 ", 0, 0, 0, short_run_retry}, run_case{"", 0, 10, 0},
        // A number whose one byte of space is another kind than the first
        // number's stays in the run; anything else ends the run there;
        // between runs, more spaces are skipped, and other text ends the call.
        run_case{"1 2 3 4 5\n6\n7\n8\n9\n", 0, 100, 9, 1, true},
        run_case{"12345678\t12345678\t-1\t12345678\t12345678\t12345678\t12345678 1 ", 0, 100, 3,
                 short_run_retry, true},
        run_case{"12345678\t12345678\t12345678\t12345678\t12345678 1 ", 0, 100, 6, 1, true},
        run_case{"1 2\r\n3 4 ", 0, 100, 4}, run_case{"1 2\r\n3 4 ", 0, 100, 4, 1, true},
        run_case{"1 2 3 4 5#6 7 8 ", 0, 100, 5},
        run_case{"12\n34\n56\n78\n90\x08"
                 "12\n",
                 0, 100, 5},
        run_case{"1 2 3 4 5x6x7x8x 9 ", 0, 100, 5},
        run_case{"1 2 3 4 5x6x7x8x 9 ", 0, 100, 5, 1, true},
        run_case{"1 2 3 4 5 6 7 8 x", 0, 100, 8}, run_case{"1 2 3 4 5 6 7 8x 9 ", 0, 100, 8},
        run_case{"1 2 3 4 5 6 7 8x 9 ", 0, 100, 8, 1, true}, run_case{"5 6 \xB5 7 ", 0, 100, 2},
        run_case{"1\x80 2 ", 0, 100, 1}, run_case{"1\x80 2 ", 0, 100, 1, 1, true},
        run_case{"\xB1 \xB2 ", 0, 100, 0}, run_case{"5 x1 ", 0, 100, 1},
        run_case{"5 \x80"
                 "1 ",
                 0, 100, 1},
        run_case{"5 +x1 ", 0, 100, 1},
        // Bytes from 0x80 whose sums would carry from byte to byte in a word.
        run_case{"1\n\xBA\xF5\xB9\xF5\xB9\xF5\n", 0, 100, 1}, run_case{"12 +-3 4 ", 0, 100, 1},
        run_case{"  1 2 ", 0, 100, 2}, run_case{"  1 2 ", 0, 100, 2, 1, true},
        run_case{"   1 2 ", 0, 100, 2}, run_case{"   1 2 ", 0, 100, 0, 1, true},
        run_case{"1 2 3 4 5 6\t7\v8\f9\r10 ", 0, 100, 10},
        // From the end of a number in the middle, and up to one in the middle.
        run_case{"12 1 2 3 4 5 6 7 8 9 10 y", 2, 100, 10},
        run_case{"1234 5678 9012 3456 7890 ", 9, 2, 2},
        // Line ends of two bytes ("\r\n", or any two spaces): runs of every
        // length they take, numbers between runs, and the line ends changing.
        run_case{repeated("7", 10, "\r\n"), 0, 100, 10},
        run_case{repeated("42", 10, "\r\n"), 0, 100, 10},
        run_case{repeated("123", 10, "\r\n"), 0, 100, 10, 1, true},
        run_case{repeated("2718", 10, "\r\n"), 0, 100, 10, 1, true},
        run_case{repeated("-2718", 10, "\r\n"), 0, 100, 10, 1, true},
        run_case{repeated("31415", 10, " \t"), 0, 100, 10, 1, true},
        run_case{repeated("+271828", 10, "\r\n"), 0, 100, 10, 1, true},
        run_case{repeated("271828", 10, "\r\n"), 0, 100, 10, 1, true},
        run_case{repeated("1414213", 10, "\r\n"), 0, 100, 10},
        run_case{repeated("-99999999", 10, "\r\n"), 0, 100, 10},
        run_case{repeated("-123456789", 10, "\r\n"), 0, 100, 10},
        run_case{repeated("123456789", 10, "\r\n"), 0, 100, 0, short_run_retry, true},
        run_case{repeated("2147483647", 3, "\r\n") + repeated("-2147483648", 3, "\r\n"), 0, 100, 6},
        run_case{repeated("2147483648", 3, "\r\n"), 0, 100, 0, short_run_retry},
        run_case{repeated("1234", 4, "\r\n") + repeated("5678", 4) + repeated("-9", 4, "\r\n"), 0,
                 100, 12, 1, true},
        run_case{repeated("1", 4, "\r\n") + "5\r\r6\r\n7\n\r8\r\n", 0, 100, 8},
        run_case{repeated("1", 4, "\r\n") + "5\r\r6\r\n7\n\r8\r\n", 0, 100, 8, 1, true},
        run_case{"1234567890\r\n-12\r 5\r\n123456789\n1\r\n12\r\r\n3\r\n", 0, 100, 7},
        run_case{"1234567890\r\n12\r3\r\n4 5\r\n", 0, 100, 5},
        run_case{"1234567890\r\n12\r\n3x\r\n", 0, 100, 3}, run_case{"1\r\n2\r\n3", 0, 100, 2},
        run_case{"1\r\n2\r\n3\r", 0, 100, 3},
        // More than one batch of values.
        run_case{repeated("3", 1000), 0, 2000, 1000},
        run_case{repeated("-1234", 700), 0, 2000, 700},
        run_case{repeated("1234", 700, "\r\n"), 0, 2000, 700, 1, true},
        run_case{repeated("-123456789", 700, "\r\n"), 0, 2000, 700}));

// Reads text from its start with read_short_runs, as from a reader's buffer:
// the numbers taken, and where it stopped.
struct runs_result {
  std::vector<std::int32_t> values;
  std::size_t stop;
};

runs_result runs_of(const std::string& text, between_runs between) {
  constexpr std::size_t front = 16;
  std::string buffer =
      std::string(front, '9') + text + '\0' + std::string(short_parse_overread + 8, '9');
  char* pos = buffer.data() + front;
  const char* const end = pos + text.size();
  runs_result r;
  std::int64_t count = 1000;
  auto sink = [&r](std::int32_t v) { r.values.push_back(v); };
  if (between == between_runs::packed_only) {
    read_short_runs<between_runs::packed_only>(pos, end, count, sink);
  } else {
    read_short_runs<between_runs::every_number>(pos, end, count, sink);
  }
  r.stop = static_cast<std::size_t>(pos - buffer.data()) - front;
  return r;
}

// Every length and sign between runs, each number at every place from the
// start of the data and from its end (the words around a number, and reads
// before the data's start): taken exactly as the one-at-a-time reader reads
// it, or left to it when its digits reach the end.
TEST(ShortRuns, NumbersBetweenRunsAtEveryPlace) {
  for (const std::string number : {"7", "-7", "+42", "-305", "60000", "+123456", "-9999999",
                                   "12345678", "-87654321", "123456789", "+987654321", "-100000000",
                                   "1000000000", "2147483647", "-2147483648", "+0000000001"}) {
    for (const char* after : {"\n", " ", "+5", "-5", "x", "\r\n"}) {
      for (std::size_t place = 0; place < 20; ++place) {
        // Numbers of changing lengths before it, which no run takes.
        std::string text;
        for (std::size_t i = 0; text.size() + 3 < place; ++i)
          text += i % 2 == 0 ? "8 " : "-1 ";
        text += std::string(place - text.size(), ' ');
        const std::size_t at = text.size();
        text += number + after;
        const std::vector<std::int32_t> all = testing::read_all(text + " ").values;
        const runs_result r = runs_of(text, between_runs::every_number);
        const std::string where = number + after + " at " + std::to_string(place);
        // The number and all before it are taken; what follows it touches the end.
        const auto taken =
            static_cast<std::ptrdiff_t>(all.size()) - (after[0] == '+' || after[0] == '-' ? 1 : 0);
        ASSERT_EQ(r.values, std::vector<std::int32_t>(all.begin(), all.begin() + taken)) << where;
        EXPECT_EQ(r.stop, at + number.size()) << where;
        // At the end of the data the number may go on: the runs leave it.
        const runs_result cut =
            runs_of(text.substr(0, at + number.size()), between_runs::every_number);
        ASSERT_EQ(static_cast<std::ptrdiff_t>(cut.values.size()), taken - 1)
            << where << ", at the end";
        if (number[0] != '+' && number[0] != '-') continue;
        // The same in packed text, which a kernel with blocks leaves to the runs:
        // all of it but a number that a space follows.
        std::string packed;
        for (std::size_t i = 0; packed.size() + 2 <= place; ++i)
          packed += i % 2 == 0 ? "+8" : "-1";
        const std::size_t packed_at = packed.size();
        packed += number + after;
        const std::vector<std::int32_t> packed_all = testing::read_all(packed + " ").values;
        const bool sign_after = after[0] == '+' || after[0] == '-';
        for (const between_runs between : {between_runs::every_number, between_runs::packed_only}) {
          // As the first number, of up to eight digits, it starts a run, which takes it.
          const bool left_to_blocks = between == between_runs::packed_only &&
                                      is_space(static_cast<unsigned char>(after[0])) &&
                                      (packed_at > 0 || number.size() > 9);
          const runs_result q = runs_of(packed, between);
          const auto left = static_cast<std::ptrdiff_t>(packed_all.size()) -
                            (sign_after || left_to_blocks ? 1 : 0);
          ASSERT_EQ(q.values,
                    std::vector<std::int32_t>(packed_all.begin(), packed_all.begin() + left))
              << where << ", packed";
          EXPECT_EQ(q.stop, left_to_blocks ? packed_at : packed_at + number.size())
              << where << ", packed";
        }
      }
    }
  }
}

// Numbers of one length several to a line, where the space after the last of
// a line is another than between them: the run goes on over the line ends,
// or (after two bytes of space) starts again after them, at every phase,
// which packed_only shows, as it takes no spaced number outside a run. The
// data's end after each number, and bad text in each number's place, stop it
// where the one-at-a-time reader stops.
TEST(ShortRuns, RunsGoOnOverOtherSpacesAtEveryPhase) {
  struct layout {
    std::string between, line_end;
  };
  for (const layout& l :
       {layout{" ", "\n"}, layout{"\t", "\n"}, layout{"\n", " "}, layout{" ", "\r"},
        layout{" ", "\r\n"}, layout{"\r\n", "\n\n"}, layout{"\r\n", " \t"}}) {
    for (int length = 1; length <= 8; ++length) {
      if (l.between.size() == 2 && length > 6) continue;  // no run of two spaces takes them
      for (const char* sign : {"", "-", "+-"}) {
        for (int phase = 0; phase < 5; ++phase) {
          // 14 numbers, five a line, the first line cut short by the phase.
          std::vector<std::string> numbers;
          for (std::size_t i = 0; i < 14; ++i) {
            std::string digits = std::to_string(3 + 7 * i);
            digits.insert(0, static_cast<std::size_t>(length), '0');
            digits = digits.substr(digits.size() - static_cast<std::size_t>(length));
            const std::size_t signs = std::string_view(sign).size();
            numbers.push_back((signs == 0 ? "" : std::string(1, sign[i % signs])) + digits);
          }
          // The numbers with `at_upto` in the place of one, and the data's
          // end there if `cut`.
          const auto text_of = [&](std::size_t upto, const std::string& at_upto, bool cut) {
            std::string text;
            for (std::size_t i = 0; i < numbers.size(); ++i) {
              text += i == upto ? at_upto : numbers[i];
              if (i == upto && cut) break;
              text += (i + 5 - static_cast<std::size_t>(phase)) % 5 == 4 ? l.line_end : l.between;
            }
            return text;
          };
          const std::string where = "\"" + l.between + "\" then \"" + l.line_end + "\", " +
                                    std::to_string(length) + " digits, signs \"" + sign +
                                    "\", phase " + std::to_string(phase);
          const std::string whole = text_of(numbers.size(), "", false);
          const std::vector<std::int32_t> all = testing::read_all(whole).values;
          ASSERT_EQ(all.size(), numbers.size());
          for (const between_runs between :
               {between_runs::every_number, between_runs::packed_only}) {
            EXPECT_EQ(runs_of(whole + "x", between).values, all) << where;
          }
          for (std::size_t upto = 0; upto < numbers.size(); ++upto) {
            // The data's end right after a number, which may go on: the run
            // leaves it. A longer number in its place, or one that runs on
            // into other text, or bad text: the runs take the numbers before
            // it, and what the reader takes after it.
            const std::string& number = numbers[upto];
            std::string ends_line = number + l.line_end;
            ends_line += ' ';
            std::string then_longer = number + " 5";
            then_longer += number;
            for (const std::string& other :
                 {number, number + "5", number + "x", number.substr(0, number.size() - 1) + "x",
                  "x" + number, "-" + number, ends_line, then_longer}) {
              for (const bool cut : {true, false}) {
                const std::string text = text_of(upto, other, cut);
                const std::vector<std::size_t> ends = number_ends(text);
                const std::vector<std::int32_t> expected = testing::read_all(text + " ").values;
                const runs_result r = runs_of(text, between_runs::every_number);
                std::string here = where + ", \"";
                here += other;
                here += "\" at " + std::to_string(upto);
                if (cut) here += ", the end after it";
                ASSERT_GE(r.values.size(), upto) << here;
                // None that touches the data's end, which may go on.
                ASSERT_TRUE(r.values.empty() || ends[r.values.size() - 1] < text.size()) << here;
                ASSERT_LE(r.values.size(), expected.size()) << here;
                EXPECT_EQ(r.values,
                          std::vector<std::int32_t>(
                              expected.begin(),
                              expected.begin() + static_cast<std::ptrdiff_t>(r.values.size())))
                    << here;
                EXPECT_EQ(r.stop, r.values.empty() ? 0 : ends[r.values.size() - 1]) << here;
              }
            }
          }
        }
      }
    }
  }
}

// A sink that notes how its values come: in batches from the runs, or one by one.
struct counting_sink {
  static constexpr bool with_many = true;
  std::vector<std::int32_t> values;
  std::int64_t batched = 0;
  void operator()(std::int32_t v) { values.push_back(v); }
  void many(const std::int32_t* v, int n) {
    values.insert(values.end(), v, v + n);
    batched += n;
  }
};

// After numbers that no run takes, the runs come back within short_run_retry.
TEST(ShortRuns, RunsAreTriedAgainAfterOtherNumbers) {
  const int run = 20 * static_cast<int>(short_run_retry);
  const std::string text = repeated("-1234567890", 100) + repeated("5", run) +
                           repeated("2147483647", 10) + repeated("2500", run);
  memory_source source(text);
  reader in(source);
  counting_sink sink;
  ASSERT_EQ(block_scan::read_many<scalar_kernel>(in, 2 * run + 110, sink), token_status::ok);
  EXPECT_EQ(sink.values, testing::read_all(text).values);
  EXPECT_GE(sink.batched, std::int64_t{2} * run - 2 * short_run_retry);
}

// The smallest kernel the contract takes: a parser alone, neither blocks nor
// runs, which the block scan reads one number at a time with.
struct parser_alone_kernel {
  static constexpr std::string_view name = "parser alone";
  static constexpr bool blocks = false;
  static constexpr bool with_read_runs = false;
  static constexpr bool with_read_padded = false;
  static constexpr bool with_parse_padded = false;
  static constexpr bool with_parse_spaced_block = false;
  [[nodiscard]] static bool supported() noexcept { return true; }
  [[nodiscard]] static const char* parse(const char* first, const char* last,
                                         std::int32_t& value) noexcept {
    return parse_short_int32(first, last, value);
  }
};
static_assert(kernel_pieces<parser_alone_kernel>);

// It reads what the reader reads, as many as it is asked for and no more,
// and stops where and as the reader does.
TEST(ShortRuns, AKernelWithoutBlocksOrRunsReadsAsTheReaderDoes) {
  for (const std::string text : {"", "1 2 3", "  -7\n8\t+9 ", "5 x 6", "4 99999999999 1", "1 2-"}) {
    const testing::read_all_result expected = testing::read_all(text);
    const auto all = static_cast<std::int64_t>(expected.values.size());
    for (std::int64_t count = 0; count <= all + 1; ++count) {
      memory_source source(text);
      reader in(source);
      counting_sink sink;
      const token_status status = block_scan::read_many<parser_alone_kernel>(in, count, sink);
      const std::int64_t taken = std::min(count, all);
      EXPECT_EQ(sink.values,
                std::vector<std::int32_t>(expected.values.begin(), expected.values.begin() + taken))
          << text << ", " << count;
      if (count <= all) {
        EXPECT_EQ(status, token_status::ok) << text << ", " << count;
        // The reader right after the last one taken.
        std::int32_t next = 0;
        if (count < all) {
          EXPECT_EQ(in.next(next), token_status::ok) << text << ", " << count;
          EXPECT_EQ(next, expected.values[static_cast<std::size_t>(taken)])
              << text << ", " << count;
        }
      } else {
        EXPECT_EQ(status, expected.last) << text;
        if (expected.last != token_status::end_of_input) {
          EXPECT_EQ(in.quote(), expected.quote) << text;
        }
      }
    }
  }
}

#ifdef RUNNER_UP_X86_64_KERNELS
// SSE4.1's read loop into a sink of the test's, compiled for its target as
// the kernel's own is.
[[gnu::target("sse4.1")]] token_status read_many_sse41(reader& in, std::int64_t count,
                                                       counting_sink& sink) {
  return block_scan::read_many<sse41_kernel>(in, count, sink);
}

// The same for SSE4.1, whose runs share its loop with its blocks: in a
// buffer too small for a block, every turn of the loop is the runs' or one
// number's, and the runs come back within short_run_retry turns.
TEST(ShortRuns, RunsAmongBlocksAreTriedAgainAfterOtherNumbers) {
  if (!sse41_kernel::supported()) GTEST_SKIP() << "sse4.1 is not on this processor";
  const int run = 20 * static_cast<int>(short_run_retry);
  const std::string text = repeated("-1234567890", 100) + repeated("5", run) +
                           repeated("2147483647", 10) + repeated("2500", run);
  memory_source source(text);
  reader in(source, reader::min_capacity);
  counting_sink sink;
  ASSERT_EQ(read_many_sse41(in, 2 * run + 110, sink), token_status::ok);
  EXPECT_EQ(sink.values, testing::read_all(text).values);
  EXPECT_GE(sink.batched, std::int64_t{3} * run / 2);
}
#endif

// Runs of every length, with and without signs and leading zeros, among
// other numbers and other spaces, refills anywhere: the same as one by one.
TEST(ShortRuns, ReadManyMatchesOneNumberAtATime) {
  std::mt19937 rng(20);
  std::uniform_int_distribution<int> percent(0, 99);
  static constexpr char spaces[] = " \n\t\r\v\f";
  for (int trial = 0; trial < 200; ++trial) {
    std::string text;
    while (text.size() < 3000) {
      const int length = 1 + percent(rng) % 10;
      const char sign = "+-  "[percent(rng) % 4];
      const int kind = percent(rng);
      const std::string space = kind < 65   ? "\n"
                                : kind < 80 ? "\r\n"
                                            : std::string(1, spaces[percent(rng) % 6]);
      for (int n = percent(rng) % 40; n > 0; --n) {
        if (sign != ' ') text += sign;
        for (int i = 0; i < length; ++i)
          text += static_cast<char>('0' + (percent(rng) < 10 ? 0 : percent(rng) % 10));
        text += space;
        if (percent(rng) < 2) text += ' ';
      }
    }
    if (trial % 4 == 0) text += "12x";  // an error after runs
    const testing::read_all_result expected = testing::read_all(text);
    testing::chunked_source source(text, 1 + static_cast<std::size_t>(trial) * 7 % 300);
    reader in(source, trial % 2 == 0 ? reader::min_capacity : reader::default_capacity);
    counting_sink sink;
    const token_status status = block_scan::read_many<scalar_kernel>(
        in, static_cast<std::int64_t>(expected.values.size()) + 1, sink);
    ASSERT_EQ(sink.values, expected.values) << text;
    ASSERT_EQ(status, expected.last);
    if (status != token_status::end_of_input) {
      EXPECT_EQ(in.quote(), expected.quote);
    }
  }
}

}  // namespace
}  // namespace runner_up
