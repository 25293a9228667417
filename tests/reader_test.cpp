#include "input/reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "read_all.h"

namespace runner_up {
namespace {

using testing::read_all;
using testing::read_all_from;
using testing::read_all_result;

TEST(Reader, NumbersSplitAtEveryPositionOfARefill) {
  const std::string numbers = "-2147483648 +2147483647\t0007\n5-7+8 -0 1";
  const std::vector<std::int32_t> expected = {-2147483647 - 1, 2147483647, 7, 5, -7, 8, 0, 1};
  // One byte per read splits every number everywhere; the shifts move the
  // boundaries of a full smallest buffer across every position as well.
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{7}, SIZE_MAX}) {
    for (std::size_t shift = 0; shift <= reader::min_capacity + 8; ++shift) {
      const std::string input = std::string(shift, ' ') + numbers;
      const read_all_result r = read_all(input, reader::min_capacity, chunk);
      ASSERT_EQ(r.values, expected) << "chunk " << chunk << ", shift " << shift;
      ASSERT_EQ(r.last, token_status::end_of_input);
    }
  }
}

TEST(Reader, WhitespaceIsTheSixCLocaleSpaces) {
  const read_all_result r = read_all(" \t\n\v\f\r1 \t\n\v\f\r2\r\n", 64, SIZE_MAX);
  EXPECT_EQ(r.values, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(r.last, token_status::end_of_input);
  for (const char* other : {"1\x1c"
                            "2",
                            "1\xa0"
                            "2",
                            "1\xc2\xa0"
                            "2",
                            "1\x00"
                            "2"}) {
    const read_all_result rest = read_all(std::string_view(other, 4), 64, SIZE_MAX);
    EXPECT_EQ(rest.values, std::vector<std::int32_t>{1});
    EXPECT_EQ(rest.last, token_status::not_a_number);
  }
}

// Refills of odd sizes split the runs of zeros anywhere and drop some of
// them more than once; the values and the quotes stay those of the whole text.
TEST(Reader, LongRunsOfLeadingZerosAcrossRefills) {
  const std::string zeros(5000, '0');
  std::string both = zeros;
  both.append("42 -").append(zeros).append("7 ").append(zeros).append(" +00");
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{7}, std::size_t{61},
                                  std::size_t{999}, SIZE_MAX}) {
    EXPECT_EQ(read_all(both, 64, chunk).values, (std::vector<std::int32_t>{42, -7, 0, 0}));
    const read_all_result r = read_all("+" + zeros + "2147483648", 64, chunk);
    EXPECT_EQ(r.last, token_status::out_of_range);
    EXPECT_EQ(r.quote, "\"+0...2147483648\"") << chunk;
  }
}

struct error_case {
  const char* name;
  std::string input;
  std::size_t values;  // read before the error
  token_status status;
  std::string quote;
};

// The quote of a run of `length` c's: cut at the quote limit.
std::string quoted_run(char c, std::size_t length = reader::quote_limit + 1) {
  std::string quote = "\"";
  quote.append(std::min(length, reader::quote_limit), c).append("\"");
  if (length > reader::quote_limit) quote += "...";
  return quote;
}

// A number with `zeros` leading zeros: sign, zeros and digits.
std::string zero_padded(const char* sign, std::size_t zeros, const char* digits) {
  return std::string(sign) + std::string(zeros, '0') + digits;
}

void PrintTo(const error_case& c, std::ostream* os) {
  *os << c.name;
}

class ReaderErrors : public ::testing::TestWithParam<error_case> {};

TEST_P(ReaderErrors, StatusAndQuote) {
  const error_case& c = GetParam();
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{5}, SIZE_MAX}) {
    const read_all_result r = read_all(c.input, 64, chunk);
    EXPECT_EQ(r.values.size(), c.values) << "chunk " << chunk;
    EXPECT_EQ(r.last, c.status) << "chunk " << chunk;
    EXPECT_EQ(r.quote, c.quote) << "chunk " << chunk;
  }
}

const token_status nan = token_status::not_a_number;

INSTANTIATE_TEST_SUITE_P(
    Tokens, ReaderErrors,
    ::testing::Values(
        error_case{"empty", "", 0, token_status::end_of_input, ""},
        error_case{"only_space", " \n\t ", 0, token_status::end_of_input, ""},
        error_case{"word", "12 abc def", 1, nan, "\"abc\""},
        error_case{"junk_after_number", "12abc", 1, nan, "\"abc\""},
        error_case{"lone_sign_at_end", "1 -", 1, nan, "\"-\""},
        error_case{"sign_then_space", "+ 1", 0, nan, "\"+\""},
        error_case{"double_sign", "--5", 0, nan, "\"--5\""},
        error_case{"too_big", "1 2147483648 3", 1, token_status::out_of_range, "\"2147483648\""},
        error_case{"too_small_then_junk", "-2147483649x", 0, token_status::out_of_range,
                   "\"-2147483649\""},
        error_case{"long_number", std::string(40, '9'), 0, token_status::out_of_range,
                   quoted_run('9')},
        error_case{"number_31", std::string(31, '9') + "x", 0, token_status::out_of_range,
                   quoted_run('9', 31)},
        error_case{"number_32", std::string(32, '9'), 0, token_status::out_of_range,
                   quoted_run('9', 32)},
        error_case{"number_33", std::string(33, '9') + " 1", 0, token_status::out_of_range,
                   quoted_run('9', 33)},
        error_case{"long_word", std::string(40, 'w'), 0, nan, quoted_run('w')},
        error_case{"word_31", std::string(31, 'w') + " 1", 0, nan, quoted_run('w', 31)},
        error_case{"word_32", std::string(32, 'w'), 0, nan, quoted_run('w', 32)},
        error_case{"word_33", std::string(33, 'w') + "\n", 0, nan, quoted_run('w', 33)},
        // Zeros are shortened only where the number is longer than the limit.
        error_case{"zeros_in_32", zero_padded("-", 21, "2147483649"), 0, token_status::out_of_range,
                   "\"" + zero_padded("-", 21, "2147483649") + "\""},
        error_case{"zeros_in_33", zero_padded("-", 22, "2147483649") + "x", 0,
                   token_status::out_of_range, "\"-0...2147483649\""},
        error_case{"four_zeros_kept", zero_padded("+", 4, "99999999999999999999999999999"), 0,
                   token_status::out_of_range,
                   "\"" + zero_padded("+", 4, "999999999999999999999999999") + "\"..."},
        error_case{"five_zeros_shortened", zero_padded("+", 5, "99999999999999999999999999999"), 0,
                   token_status::out_of_range, "\"+0...999999999999999999999999999\"..."},
        error_case{"escaped", std::string("a\"\\\x01\x80\xff", 6), 0, nan,
                   "\"a\\\"\\\\\\x01\\x80\\xFF\""},
        // Not spaces: the bytes next to \t..\r and to ' ', which end the
        // quote; and the printable range's edges, ' ' + 1, '~' and DEL.
        error_case{"space_neighbours_and_del", "\x08\x0e\x1f!~\x7f x", 0, nan,
                   "\"\\x08\\x0E\\x1F!~\\x7F\""},
        error_case{"nul", std::string("7\0", 2), 1, nan, "\"\\x00\""},
        error_case{"utf8_digit", "\xd9\xa1", 0, nan, "\"\\xD9\\xA1\""}),
    [](const auto& test) { return std::string(test.param.name); });

// A prefix of a long number parses as a number too; it must not leak out when
// the whole number turns out to be too large.
TEST(Reader, ValueIsSetOnlyOnSuccess) {
  const std::string text = std::string(35, '0') + "14891200000000000014891236517205";
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{18}, SIZE_MAX}) {
    testing::chunked_source source(text, chunk);
    reader in(source, 4096);
    std::int32_t value = -1;
    EXPECT_EQ(in.next(value), token_status::out_of_range) << chunk;
    EXPECT_EQ(value, -1) << chunk;
  }
}

// Bytes in parcels, as a pipe brings them. Asking for more after the last
// parcel throws: the writer has sent no more, and may never.
struct waits_for_more {};

class parcel_source final : public byte_source {
 public:
  explicit parcel_source(std::vector<std::string> parcels) : parcels_(std::move(parcels)) {}
  std::size_t read(char* buffer, std::size_t size) override {
    if (next_ == parcels_.size()) throw waits_for_more{};
    std::string& parcel = parcels_[next_];
    const std::size_t count = std::min(size, parcel.size());
    std::copy_n(parcel.begin(), count, buffer);
    parcel.erase(0, count);
    if (parcel.empty()) ++next_;
    return count;
  }

 private:
  std::vector<std::string> parcels_;
  std::size_t next_ = 0;
};

struct arrival_case {
  const char* name;
  std::vector<std::string> parcels;
  std::vector<std::int32_t> values;
  token_status status;  // ok: after the values, the reader must wait for more
  std::string quote;
};

void PrintTo(const arrival_case& c, std::ostream* os) {
  *os << c.name;
}

class ReaderArrivals : public ::testing::TestWithParam<arrival_case> {};

// A number is decided by the byte after it, an error by as much of its text
// as the quote shows: no more is asked for, and no less is taken.
TEST_P(ReaderArrivals, DecidesWithTheBytesThere) {
  const arrival_case& c = GetParam();
  for (const std::size_t capacity : {reader::min_capacity, reader::default_capacity}) {
    parcel_source source(c.parcels);
    reader in(source, capacity);
    std::vector<std::int32_t> values;
    token_status status = token_status::ok;
    std::string quote;
    bool waited = false;
    try {
      std::int32_t value = 0;
      while ((status = in.next(value)) == token_status::ok)
        values.push_back(value);
      quote = in.quote();
    } catch (const waits_for_more&) {
      waited = true;
    }
    EXPECT_EQ(values, c.values) << capacity;
    EXPECT_EQ(waited, c.status == token_status::ok) << capacity;
    if (!waited) {
      EXPECT_EQ(status, c.status) << capacity;
      EXPECT_EQ(quote, c.quote) << capacity;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tokens, ReaderArrivals,
    ::testing::Values(
        arrival_case{"numbers_then_newline", {"1 5 6\n"}, {1, 5, 6}, token_status::ok, ""},
        arrival_case{"number_split", {"1 5", "6\n"}, {1, 56}, token_status::ok, ""},
        arrival_case{"sign_split", {"1 -", "5 "}, {1, -5}, token_status::ok, ""},
        arrival_case{"word", {"1 x\n"}, {1}, nan, "\"x\""},
        arrival_case{"word_split", {"1 x", "y z"}, {1}, nan, "\"xy\""},
        arrival_case{"sign_then_word", {"1 -", "x "}, {1}, nan, "\"-x\""},
        arrival_case{"long_word", {"1 " + std::string(33, 'w')}, {1}, nan, quoted_run('w')},
        arrival_case{"long_number",
                     {"1 " + std::string(33, '9')},
                     {1},
                     token_status::out_of_range,
                     quoted_run('9')},
        arrival_case{"zeros_split",
                     {"-" + std::string(3000, '0'), std::string(2000, '0'), "2147483649 "},
                     {},
                     token_status::out_of_range,
                     "\"-0...2147483649\""}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Reader, QuotedReadKeepsTheTokenText) {
  parcel_source source({" ", " +00", "31 ", "x "});
  reader in(source, 64);
  std::int32_t value = 0;
  std::string quoted;
  ASSERT_EQ(in.next_quoted(value, quoted), token_status::ok);
  EXPECT_EQ(value, 31);
  EXPECT_EQ(quoted, "\"+0031\"");
  EXPECT_EQ(in.next_quoted(value, quoted), token_status::not_a_number);
  EXPECT_EQ(quoted, "\"x\"");
}

// What was read ahead goes back to the source, and is not read twice.
TEST(Reader, GivesBackWhatItReadAhead) {
  memory_source source("7 8 9");
  reader in(source, 64);
  std::int32_t value = 0;
  ASSERT_EQ(in.next(value), token_status::ok);
  in.give_back();
  EXPECT_EQ(testing::rest_of(source), " 8 9");
  const read_all_result rest = [&] {
    read_all_result r;
    while ((r.last = in.next(value)) == token_status::ok)
      r.values.push_back(value);
    return r;
  }();
  EXPECT_EQ(rest.values, (std::vector<std::int32_t>{8, 9}));
}

// The tests' chunked source, which every test of refills leans on: it hands
// out no more than a chunk a read, and rest_of leaves what it shows to be read.
TEST(Reader, ChunkedSourceSplitsReadsAndKeepsItsRest) {
  struct chunk_case {
    std::size_t chunk;
    std::vector<std::size_t> reads;  // the sizes of the reads of 16 bytes, to the end
  };
  for (const auto& [chunk, reads] : {chunk_case{1, {1, 1, 1, 1, 1, 1, 1}}, chunk_case{3, {3, 3, 1}},
                                     chunk_case{SIZE_MAX, {7}}}) {
    testing::chunked_source source("1 22 33", chunk);
    std::vector<std::size_t> got;
    char buffer[16];
    while (const std::size_t n = source.read(buffer, sizeof buffer))
      got.push_back(n);
    EXPECT_EQ(got, reads) << "chunk " << chunk;
    ASSERT_TRUE(source.unread(4));
    EXPECT_EQ(testing::rest_of(source), "2 33") << "chunk " << chunk;
    EXPECT_EQ(testing::rest_of(source), "2 33") << "chunk " << chunk;
  }
}

// A source that cannot take bytes back, as a pipe cannot: they stay in the
// reader, and reading on gives the rest all the same, wherever the reads end.
TEST(Reader, WhatTheSourceCannotTakeBackIsStillRead) {
  class no_unread final : public byte_source {
   public:
    no_unread(std::string_view text, std::size_t chunk) : inner_(text, chunk) {}
    std::size_t read(char* buffer, std::size_t size) override { return inner_.read(buffer, size); }

   private:
    testing::chunked_source inner_;
  };
  for (const std::size_t chunk : {std::size_t{1}, std::size_t{3}, SIZE_MAX}) {
    no_unread source("7 8 9 10", chunk);
    reader in(source, 64);
    std::int32_t value = 0;
    std::vector<std::int32_t> values;
    while (in.next(value) == token_status::ok) {
      values.push_back(value);
      in.give_back();
    }
    EXPECT_EQ(values, (std::vector<std::int32_t>{7, 8, 9, 10})) << chunk;
  }
}

// Text of `size` bytes: numbers of up to five digits, one space between them,
// the last ending at the last byte.
std::string numbers_of_size(std::size_t size) {
  std::string text;
  for (unsigned i = 0; text.size() < size; ++i)
    text += std::to_string(i * 7919 % 100000) + ' ';
  text.resize(size);
  if (!text.empty() && text.back() == ' ') text.back() = '9';
  return text;
}

// What read_all must find in numbers_of_size's text.
std::vector<std::int32_t> numbers_in(const std::string& text) {
  std::vector<std::int32_t> values;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    values.push_back(std::stoi(text.substr(at, end - at)));
    at = end;
  }
  return values;
}

// Text handed out as a file is, telling a size that may be wrong (a file that
// grew after it was measured), and noting what the reader asks of it.
class told_source final : public byte_source {
 public:
  told_source(std::string text, std::optional<std::size_t> told)
      : text_(std::move(text)), told_(told) {}
  std::size_t read(char* buffer, std::size_t size) override {
    asks.push_back(size);
    const std::size_t count = std::min(size, text_.size() - at_);
    std::copy_n(text_.data() + at_, count, buffer);
    at_ += count;
    return count;
  }
  [[nodiscard]] std::optional<std::size_t> size_hint() const noexcept override { return told_; }
  void expect_large_input() noexcept override { ++told_large; }

  std::vector<std::size_t> asks;  // the size of each read
  int told_large = 0;

 private:
  std::string text_;
  std::size_t at_ = 0;
  std::optional<std::size_t> told_;
};

// The first read asks for the whole input, as much as the source tells of,
// and room for a carried token, within the capacity; an input that fits is
// then read with no more buffer than that.
TEST(ReaderBuffer, TheFirstBufferFitsTheSizeTheSourceTells) {
  constexpr std::size_t full = reader::default_capacity;
  struct fit_case {
    const char* name;
    std::optional<std::size_t> told;
    std::size_t capacity;
    std::size_t first_read;
  };
  for (const fit_case& c :
       std::vector<fit_case>{{"small", 6, full, 6 + reader::min_capacity},
                             {"empty", 0, full, reader::min_capacity},
                             {"below_the_capacity", 4096 - reader::min_capacity - 1, 4096, 4095},
                             {"at_the_capacity", 4096 - reader::min_capacity, 4096, 4096},
                             {"over_the_capacity", 1 << 30, full, full},
                             {"as_large_as_can_be", SIZE_MAX, full, full},
                             {"under_the_smallest_capacity", 6, 10, reader::min_capacity},
                             {"unknown", std::nullopt, full, reader::unknown_size_capacity},
                             {"unknown_small_capacity", std::nullopt, 1000, 1000}}) {
    told_source source("7 -8 +9", c.told);
    const read_all_result r = read_all_from(source, c.capacity);
    EXPECT_EQ(r.values, (std::vector<std::int32_t>{7, -8, 9})) << c.name;
    ASSERT_FALSE(source.asks.empty()) << c.name;
    EXPECT_EQ(source.asks[0], c.first_read) << c.name;
    EXPECT_EQ(source.told_large, 0) << c.name;
  }
}

// A first buffer that a read fills (the file grew after it was measured, or
// the source could not tell) gives way, at the next refill, to one of the
// full capacity, once: the source hears of it then, and only then.
TEST(ReaderBuffer, AFilledFirstBufferGrowsToTheCapacityOnce) {
  for (const std::optional<std::size_t> told :
       std::vector<std::optional<std::size_t>>{std::size_t{6}, std::nullopt}) {
    for (const std::size_t capacity : {std::size_t{4096}, reader::default_capacity}) {
      const std::string text = numbers_of_size(3 * capacity + 5);
      told_source source(text, told);
      const read_all_result r = read_all_from(source, capacity);
      const std::string name = std::to_string(told.value_or(0)) + ' ' + std::to_string(capacity);
      EXPECT_EQ(r.values, numbers_in(text)) << name;
      EXPECT_EQ(r.last, token_status::end_of_input) << name;
      const std::size_t first =
          std::min(capacity, told ? *told + reader::min_capacity : reader::unknown_size_capacity);
      ASSERT_GE(source.asks.size(), 3U) << name;
      EXPECT_EQ(source.asks[0], first) << name;
      for (std::size_t i = 1; i < source.asks.size(); ++i)
        EXPECT_GT(source.asks[i], capacity - reader::min_capacity) << name << " read " << i;
      EXPECT_EQ(source.told_large, first < capacity ? 1 : 0) << name;
    }
  }
}

// An unnamed file that is gone when closed.
class scratch_file {
 public:
  explicit scratch_file(const std::string& contents) : file_(std::tmpfile()) {
    if (file_ == nullptr) throw std::runtime_error("tmpfile failed");
    append(contents);
    ::lseek(fd(), 0, SEEK_SET);
  }
  scratch_file(const scratch_file&) = delete;
  scratch_file& operator=(const scratch_file&) = delete;
  ~scratch_file() { std::fclose(file_); }

  [[nodiscard]] int fd() const { return ::fileno(file_); }
  // Writes at the end, through a descriptor of its own: fd() keeps its offset.
  void append(const std::string& text) const {
    const std::string path = "/proc/self/fd/" + std::to_string(fd());
    const int writer = ::open(path.c_str(), O_WRONLY | O_APPEND);
    if (writer < 0) throw std::runtime_error("cannot open a scratch file again");
    const bool written = text.empty() || ::write(writer, text.data(), text.size()) ==
                                             static_cast<ssize_t>(text.size());
    ::close(writer);
    if (!written) throw std::runtime_error("cannot write a scratch file");
  }

 private:
  std::FILE* file_;
};

// A file's size, as fstat tells it when the source is made; nothing for
// what has none (a pipe, a device).
TEST(FdSource, TellsTheSizeOfARegularFileOnly) {
  const scratch_file file("1\n3 7\n");
  EXPECT_EQ(fd_source(file.fd()).size_hint(), std::optional<std::size_t>{6});
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  EXPECT_EQ(fd_source(pipe_ends[0]).size_hint(), std::nullopt);
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
  const int null = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(null, 0);
  EXPECT_EQ(fd_source(null).size_hint(), std::nullopt);
  ::close(null);
}

// Files of every size about the buffer's edges: smaller than a carried
// token, a first buffer exactly full, the capacity exactly full, and more.
TEST(FdSource, FilesOfEverySizeAboutTheBuffer) {
  constexpr std::size_t capacity = 4096;
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{2}, reader::min_capacity - 1,
        capacity - reader::min_capacity - 1, capacity - reader::min_capacity,
        capacity - reader::min_capacity + 1, capacity - 1, capacity, capacity + 1, 3 * capacity}) {
    const std::string text = numbers_of_size(size);
    const scratch_file file(text);
    fd_source source(file.fd());
    const read_all_result r = read_all_from(source, capacity);
    EXPECT_EQ(r.values, numbers_in(text)) << size;
    EXPECT_EQ(r.last, token_status::end_of_input) << size;
  }
  // A token that its quote shows in more bytes than the file holds.
  const scratch_file bad("1 -x");
  fd_source source(bad.fd());
  const read_all_result r = read_all_from(source, reader::default_capacity);
  EXPECT_EQ(r.values, std::vector<std::int32_t>{1});
  EXPECT_EQ(r.last, token_status::not_a_number);
  EXPECT_EQ(r.quote, "\"-x\"");
}

// A file that grows after fstat measured it is read to its new end, with
// refills: across the old end in the middle of a number, and past the buffer.
TEST(FdSource, AFileThatGrowsAfterItWasMeasured) {
  for (const std::size_t added : {std::size_t{10}, std::size_t{100000}}) {
    const scratch_file file("5 -1");
    fd_source source(file.fd());
    std::string whole = "5 -1";
    const std::string more = '2' + numbers_of_size(added);
    file.append(more);
    whole += more;
    const read_all_result r = read_all_from(source, reader::default_capacity);
    EXPECT_EQ(r.values, numbers_in(whole)) << added;
    EXPECT_EQ(r.last, token_status::end_of_input) << added;
  }
}

TEST(Reader, SourceFailureIsReportedWithTheSystemReason) {
  const int dir = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  fd_source source(dir);
  reader in(source);
  std::int32_t value = 0;
  try {
    (void)in.next(value);
    ADD_FAILURE() << "reading a directory succeeded";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::is_a_directory);
  }
  ::close(dir);
}

}  // namespace
}  // namespace runner_up
