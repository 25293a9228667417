// The library's entry points as callers use them: error codes with their
// participants, the error category, and the descriptor and byte-reader forms.
#include "runner_up/tournament.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "model.h"

namespace runner_up {
namespace {

// One row of the table. `text` is the whole input. `participant` is the 1-based number of the
// rating at fault, or 0 when the failure belongs to no participant. `message_start` is only a
// prefix, so the rest of the message may change without touching the table.
struct code_case {
  const char* name;
  std::string_view text;
  errc code;
  std::int32_t participant;
  std::string_view message_start;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// `code_case`. Without it a failing row would be printed as raw bytes.
void PrintTo(const code_case& c, std::ostream* os) {
  *os << c.name;
}

class Codes : public ::testing::TestWithParam<code_case> {};

TEST_P(Codes, EachFailureHasItsCodeAndParticipant) {
  const code_case& c = GetParam();
  const verdict v = find_runner_up(c.text);
  EXPECT_EQ(v.code, c.code);
  EXPECT_EQ(v.participant, c.participant);
  EXPECT_TRUE(v.message.starts_with(c.message_start)) << v.message;
  // The runner-up is compared only on success and with a fixed 1, so a new row that succeeds must
  // also have participant 1 as its answer. In "1 3 7" one round means two participants; 7 beats 3,
  // which leaves participant 1.
  if (c.code == errc::none) {
    EXPECT_EQ(v.runner_up, 1);
  }
}

// The number of rounds decides how many ratings are due: "2 1 2 3" needs 4 and holds 3, so
// participant 4 is the one reported missing. The two range rows lie one step outside a 32-bit
// signed integer on either side. Row names become part of the test names, so they must be unique
// and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Library, Codes,
    ::testing::Values(
        code_case{"answer", "1 3 7", errc::none, 0, ""},
        code_case{"empty", "", errc::rounds_missing, 0, "the number of rounds is missing"},
        code_case{"blank", " \n", errc::rounds_missing, 0, "the number of rounds is missing"},
        code_case{"rounds_text", "two", errc::rounds_not_a_number, 0,
                  "the number of rounds is not a number"},
        code_case{"rounds_zero", "0", errc::rounds_out_of_range, 0, "the number of rounds must be"},
        code_case{"rounds_huge", "99999999999", errc::rounds_out_of_range, 0,
                  "the number of rounds must be"},
        code_case{"first_missing", "2", errc::rating_missing, 1, "participant 1: "},
        code_case{"second_half_missing", "2 1 2 3", errc::rating_missing, 4, "participant 4: "},
        code_case{"text", "2 1 2 x 4", errc::rating_not_a_number, 3, "participant 3: "},
        code_case{"too_high", "1 5 2147483648", errc::rating_out_of_range, 2, "participant 2: "},
        code_case{"too_low", "1 -2147483649 5", errc::rating_out_of_range, 1, "participant 1: "}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(ErrorCategory, WorksAsTheStandardCategoriesDo) {
  const std::error_category& category = error_category();
  EXPECT_STREQ(category.name(), "runner_up");
  // Standard error categories compare by address, so two calls have to yield the same object or
  // equal codes would compare unequal.
  EXPECT_EQ(&category, &error_category());
  std::set<std::string> messages;
  // The loop relies on `none` being 0 and `read_error` being the highest code; a code added after
  // `read_error` would be skipped here until the bound is moved.
  for (int code = static_cast<int>(errc::none); code <= static_cast<int>(errc::read_error);
       ++code) {
    const std::error_code ec = static_cast<errc>(code);  // through is_error_code_enum
    EXPECT_EQ(ec.value(), code);
    EXPECT_EQ(&ec.category(), &category);
    EXPECT_EQ(static_cast<bool>(ec), code != 0);
    messages.insert(ec.message());
  }
  // The set drops duplicates, so it reaches this size only if no two codes share a message.
  EXPECT_EQ(messages.size(), static_cast<std::size_t>(errc::read_error) + 1) << "one each";
  EXPECT_EQ(make_error_code(errc::read_error), std::error_code(errc::read_error));
  // Equality of error codes takes in the category as well as the value, so the library's read
  // error stays distinct from the standard I/O error.
  EXPECT_NE(make_error_code(errc::read_error), std::make_error_code(std::errc::io_error));
  // A value outside the enumeration must still get some text.
  EXPECT_FALSE(category.message(1000).empty());
}

// Each code's message names its own subject and fault and no other's, so
// that two codes' messages cannot trade places unseen.
TEST(ErrorCategory, EachMessageSaysWhatItsCodeMeans) {
  struct meaning {
    errc code;
    std::string_view subject;
    std::string_view fault;
  };
  const meaning meanings[] = {
      {errc::none, "success", ""},
      {errc::rounds_missing, "rounds", "missing"},
      {errc::rounds_not_a_number, "rounds", "not a number"},
      {errc::rounds_out_of_range, "rounds", "out of range"},
      {errc::rating_missing, "rating", "missing"},
      {errc::rating_not_a_number, "rating", "not a number"},
      {errc::rating_out_of_range, "rating", "out of range"},
      {errc::out_of_memory, "memory", ""},
      {errc::read_error, "reading", ""},
  };
  std::set<std::string_view> words;
  for (const meaning& m : meanings)
    words.insert({m.subject, m.fault});
  words.erase("");
  for (const meaning& m : meanings) {
    const std::string message = make_error_code(m.code).message();
    // Each message is held against the pooled words of all codes: the one for `rounds_missing` has
    // to contain "rounds" and "missing", and must not contain "rating", "memory" or "out of
    // range".
    for (const std::string_view word : words) {
      const bool its_own = word == m.subject || word == m.fault;
      EXPECT_EQ(message.find(word) != std::string::npos, its_own)
          << static_cast<int>(m.code) << ": \"" << message << "\" and \"" << word << '"';
    }
  }
}

TEST(Descriptor, FailuresAreReadErrors) {
  // Opening a directory read-only succeeds; it is the later read that fails, with EISDIR, which
  // brings the failure inside the library call.
  const int directory = ::open("/", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  const verdict from_directory = find_runner_up_fd(directory);
  ::close(directory);
  EXPECT_EQ(from_directory.code, errc::read_error);
  EXPECT_EQ(from_directory.message,
            "error reading input: " + std::error_code(EISDIR, std::generic_category()).message());

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  ::close(ends[0]);
  ::close(ends[1]);
  // The number in `ends[0]` no longer names an open descriptor, so reading from it gives EBADF.
  // Nothing may open a descriptor between the closes and this call, since the system could hand
  // out the same number again.
  const verdict closed = find_runner_up_fd(ends[0]);
  EXPECT_EQ(closed.code, errc::read_error);
  EXPECT_EQ(closed.message,
            "error reading input: " + std::error_code(EBADF, std::generic_category()).message());
  EXPECT_EQ(closed.participant, 0);
}

// Hands out the text three bytes at a time, and fails if it is asked for
// more once it has given the byte that ends the last rating.
struct pieces {
  std::string_view rest;
  std::size_t needed;  // bytes up to the one that ends the last rating
  std::size_t given = 0;
  std::size_t operator()(char* buffer, std::size_t capacity) {
    // `given` still holds the total before this call, so the piece that reaches `needed` may run
    // past it, and only the next request throws. An exhausted `rest` is let through, because a
    // reader has to be able to return 0 for the end of input.
    if (given >= needed && !rest.empty()) {
      throw std::logic_error("asked for bytes past the last rating");
    }
    const std::size_t n = std::min({capacity, std::size_t{3}, rest.size()});
    std::memcpy(buffer, rest.data(), n);
    rest.remove_prefix(n);
    given += n;
    return n;
  }
};

TEST(ByteReader, AnswersWithoutReadingPastTheLastRating) {
  // The space after the last digit ends it; the input's end ends it too.
  pieces source{"2 4 2 3 1 more text", 10};
  // `std::ref` makes the library call this very object, so that `source.rest` shows afterwards how
  // much was taken. The last rating's closing space is byte 10: the pieces bring the total to 3,
  // 6, 9 and 12, and the fourth also carries "mo".
  const verdict v = find_runner_up(byte_reader(std::ref(source)));
  EXPECT_EQ(v.code, errc::none) << v.message;
  EXPECT_EQ(v.runner_up, 3);
  // No byte follows the 7, so after all 5 bytes one more call, returning 0, is allowed to show
  // that the number has ended.
  pieces at_the_end{"1 3 7", 5};
  EXPECT_EQ(find_runner_up(byte_reader(std::ref(at_the_end))).runner_up, 1);
  EXPECT_EQ(source.rest, "re text");  // the piece with the space was the last asked for
}

// Fills the whole buffer on every call while the text lasts, as a reader
// over memory does without thinking, and counts its calls.
struct whole_buffers {
  std::string_view rest;
  int calls = 0;
  std::size_t operator()(char* buffer, std::size_t capacity) {
    const std::size_t n = std::min(capacity, rest.size());
    std::memcpy(buffer, rest.data(), n);
    rest.remove_prefix(n);
    ++calls;
    return n;
  }
};

// Over inputs of many buffers, the small first one and the larger after it.
TEST(ByteReader, AReaderThatFillsEveryBufferIsAnswered) {
  // One shape of input: 2 to the power of `rounds` ratings drawn from `low` to `high`, each
  // followed by `separator`, the last one included.
  struct layout {
    int rounds;
    std::string_view separator;
    std::int32_t low;
    std::int32_t high;
  };
  std::mt19937 random(34);
  // The shapes differ in token length and in ties: full-range values vary in width, single digits
  // make equal ratings common, and three digits with "\r\n" take a steady five bytes each, so that
  // buffer ends fall at varied places within numbers and separators.
  for (const layout& l : {layout{17, "\n", std::numeric_limits<std::int32_t>::min(),
                                 std::numeric_limits<std::int32_t>::max()},
                          layout{19, " ", 0, 9}, layout{18, "\r\n", 100, 999}}) {
    std::uniform_int_distribution<std::int32_t> rating(l.low, l.high);
    std::vector<std::int32_t> ratings(std::size_t{1} << l.rounds);
    std::string text = std::to_string(l.rounds) + "\n";
    for (std::int32_t& r : ratings) {
      r = rating(random);
      text.append(std::to_string(r)).append(l.separator);
    }
    whole_buffers source{text};
    const verdict v = find_runner_up(byte_reader(std::ref(source)));
    EXPECT_EQ(v.code, errc::none) << l.rounds << ": " << v.message;
    EXPECT_EQ(v.runner_up, testing::model_runner_up(ratings)) << l.rounds;
    // Guards the test itself: with few calls the text would have fitted in a buffer or two and
    // hardly any number would have been split between them.
    EXPECT_GT(source.calls, 3) << l.rounds;
  }
}

TEST(ByteReader, WhatItThrowsIsAReadErrorWithItsText) {
  const std::system_error reset(std::make_error_code(std::errc::connection_reset), "recv");
  struct failure_case {
    byte_reader read;
    std::string message;
  };
  // The cases cover a standard exception with an error code, a plain one, a thrown value that is
  // no exception class, and a reader holding no callable, where the call itself throws
  // `std::bad_function_call`.
  const failure_case cases[] = {
      {[&](char*, std::size_t) -> std::size_t { throw reset; },
       std::string("error reading input: ") + reset.what()},
      {[](char*, std::size_t) -> std::size_t { throw std::runtime_error("inflate: bad header"); },
       "error reading input: inflate: bad header"},
      {[](char*, std::size_t) -> std::size_t { throw 42; },
       "error reading input: unknown exception"},
      {byte_reader(), std::string("error reading input: ") + std::bad_function_call().what()},
  };
  for (const failure_case& c : cases) {
    const verdict v = find_runner_up(c.read);
    EXPECT_EQ(v.code, errc::read_error);
    EXPECT_EQ(v.message, c.message);
    EXPECT_EQ(v.participant, 0);
  }
  std::size_t asked = 0;
  // Claims one byte more than the buffer holds. The capacity is recorded because the expected
  // message quotes both numbers, and the test should not depend on the library's buffer size.
  const verdict too_many = find_runner_up([&asked](char*, std::size_t capacity) {
    asked = capacity;
    return capacity + 1;
  });
  EXPECT_EQ(too_many.code, errc::read_error);
  EXPECT_EQ(too_many.message, "error reading input: the byte reader returned " +
                                  std::to_string(asked + 1) + " bytes for a buffer of " +
                                  std::to_string(asked));
  // `std::bad_alloc` is also a standard exception, yet it has to be reported as `out_of_memory`
  // and not as a read error with its text.
  const verdict no_memory =
      find_runner_up([](char*, std::size_t) -> std::size_t { throw std::bad_alloc(); });
  EXPECT_EQ(no_memory.code, errc::out_of_memory);
  EXPECT_EQ(no_memory.message, "out of memory before reading the number of rounds");
}

// Memory that runs out in the byte reader after it has handed over some
// ratings: all of them were read, stored yet or not.
TEST(ByteReader, RunningOutOfMemoryCountsEveryRatingRead) {
  // Ten rounds call for 1024 ratings, and 48 are supplied. Each ends with a newline, so the last
  // one is complete as well and counts as read.
  std::string text = "10\n";
  for (int i = 0; i < 48; ++i)
    text += std::to_string(1000 + 37 * i) + "\n";
  std::string_view rest = text;
  const verdict v = find_runner_up([&rest](char* buffer, std::size_t capacity) {
    // Throwing here, where returning 0 would signal the end of input, keeps the outcome from being
    // a missing rating for participant 49.
    if (rest.empty()) throw std::bad_alloc();
    const std::size_t n = std::min(capacity, rest.size());
    std::memcpy(buffer, rest.data(), n);
    rest.remove_prefix(n);
    return n;
  });
  EXPECT_EQ(v.code, errc::out_of_memory);
  EXPECT_EQ(v.message, "out of memory after reading 48 of 1024 ratings");
  EXPECT_EQ(v.participant, 0);
}

}  // namespace
}  // namespace runner_up
