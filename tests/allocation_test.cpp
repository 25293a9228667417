// Memory that runs out at a chosen allocation, in this process (see
// failing_new.h). The messages must name the step that failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "failing_new.h"
#include "input/reader.h"
#include "kernels/generic/list_appender.h"
#include "kernels/registry.h"
#include "read/read_tournament.h"
#include "storage/participant_list.h"

namespace runner_up {
namespace {

using testing::allocation_fault;
using testing::fault;
using testing::reads;

// The input in parcels, the first of them the number of rounds and the space
// after it, counting the reads.
class counted_source final : public byte_source {
 public:
  explicit counted_source(std::vector<std::string> parcels) : parcels_(std::move(parcels)) {}
  std::size_t read(char* buffer, std::size_t size) override {
    ++reads;
    if (next_ == parcels_.size()) return 0;
    const std::string& parcel = parcels_[next_++];
    const std::size_t count = std::min(size, parcel.size());
    std::copy_n(parcel.data(), count, buffer);
    return count;
  }

 private:
  std::vector<std::string> parcels_;
  std::size_t next_ = 0;
};

const std::vector<std::string> four = {"2 ", "1 2 3 4\n"};

verdict answer_with(const allocation_fault& armed) {
  counted_source source(four);
  reads = 0;
  fault = armed;
  verdict v;
  try {
    v = read_tournament(source);
  } catch (...) {
    fault = {};
    throw;
  }
  const bool failed = fault.failed;
  fault.countdown = -1;
  if (!failed) v.message = "(no allocation failed)";
  return v;
}

TEST(OutOfMemory, BeforeTheNumberOfRounds) {
  // The very first allocation is the input buffer's.
  const verdict v = answer_with({.countdown = 0});
  EXPECT_EQ(v.message, "out of memory before reading the number of rounds");
  EXPECT_EQ(fault.reads_at_failure, 0);
}

TEST(OutOfMemory, FirstAllocationAfterTheNumberOfRounds) {
  // The number of rounds comes in the first read; the ratings' lists come
  // after it, the first half's once its first rating has been read (and the
  // second too, where the kernel holds both back to append them together).
  const verdict v = answer_with({.countdown = 0, .after_reads = 1});
  EXPECT_TRUE(v.message == "out of memory after reading 1 of 4 ratings" ||
              v.message == "out of memory after reading 2 of 4 ratings")
      << v.message;
}

// Each allocation in turn: a clean error that says how far the program got
// (before the number of rounds exactly when nothing had been read; never
// fewer ratings than at an earlier allocation; the second half's list counts
// the first half in), and once no allocation is left to fail, the answer.
TEST(OutOfMemory, EveryAllocationInTurn) {
  std::vector<std::string> after;  // by the ratings read
  for (int read = 0; read <= 4; ++read)
    after.push_back("out of memory after reading " + std::to_string(read) + " of 4 ratings");
  long n = 0;
  std::ptrdiff_t furthest = 0;  // the ratings read
  for (;; ++n) {
    const verdict v = answer_with({.countdown = n});
    if (v.message == "(no allocation failed)") break;
    if (fault.reads_at_failure == 0) {
      EXPECT_EQ(v.message, "out of memory before reading the number of rounds") << n;
    } else {
      const auto found = std::find(after.begin(), after.end(), v.message);
      ASSERT_NE(found, after.end()) << n << ' ' << v.message;
      EXPECT_GE(found - after.begin(), furthest) << n << ' ' << v.message;
      furthest = found - after.begin();
    }
    // Where even the message cannot be had, the plain words.
    const verdict none_left = answer_with({.countdown = n, .all = true});
    EXPECT_EQ(none_left.message, "out of memory") << n;
  }
  EXPECT_GE(n, 3);  // the buffer, and the lists of both halves
  // The second half's list, after at least one of its ratings: its first
  // segment is not kept.
  EXPECT_GE(furthest, 3);
  const verdict v = answer_with({});
  EXPECT_EQ(v.message, "(no allocation failed)");
  EXPECT_EQ(v.runner_up, 2);
}

// Hands over its text, then runs out of memory when asked for more.
class running_out final : public byte_source {
 public:
  explicit running_out(std::string_view text) : rest_(text) {}
  std::size_t read(char* buffer, std::size_t size) override {
    if (rest_.empty()) throw std::bad_alloc();
    const std::size_t count = std::min(size, rest_.size());
    std::copy_n(rest_.data(), count, buffer);
    rest_.remove_prefix(count);
    return count;
  }

 private:
  std::string_view rest_;
};

// Rating i of n = 10 as the layouts users write have it, its space after it.
struct rating_layout {
  const char* name;
  std::string (*rating)(int i);
};

const rating_layout layouts[] = {
    {"int32 one a line",
     [](int i) {
       return std::to_string(static_cast<std::int32_t>(2654435761U * static_cast<unsigned>(i))) +
              "\n";
     }},
    {"ratings one a line", [](int i) { return std::to_string(1000 + 37 * i % 3000) + "\n"; }},
    {"ratings with \"\\r\\n\"",
     [](int i) { return std::to_string(1000 + 37 * i % 3000) + "\r\n"; }},
    {"one digit, spaced", [](int i) { return std::to_string(i % 10) + " "; }},
    {"tabs and lines", [](int i) { return std::to_string(-7 * i) + (i % 3 == 0 ? "\t" : " \n"); }},
    {"packed signs",
     [](int i) {
       std::string rating = std::to_string(i % 10);
       rating.insert(rating.begin(), i % 2 == 0 ? '+' : '-');
       return rating;
     }},
    {"leading zeros", [](int i) { return std::string(12, '0') + std::to_string(i) + " "; }},
};

// Memory runs out after some ratings have been read, with none of them,
// some or all stored in the list, and the rest in the read loop's batches:
// every one of them counts, at every kernel, in each half.
TEST(OutOfMemory, EveryRatingReadIsCounted) {
  for (const kernel_entry* k : available_kernels()) {
    for (const rating_layout& l : layouts) {
      for (const int given : {0, 1, 48, 300, 511, 512, 700, 1023}) {
        std::string text = "10\n";
        for (int i = 0; i < given; ++i)
          text += l.rating(i);
        running_out source(text += "\n");
        const verdict v = read_tournament(source, reader::default_capacity, k->kind);
        EXPECT_EQ(v.message,
                  "out of memory after reading " + std::to_string(given) + " of 1024 ratings")
            << k->name << ", " << l.name;
      }
    }
  }
}

// One-digit ratings one a line, numbered from `from`, `count` of them.
std::string digit_lines(int from, int count) {
  std::string text;
  for (int i = from; i < from + count; ++i)
    text += std::to_string(i % 10) + "\n";
  return text;
}

// An append that memory fails: the rating that needed the memory was read,
// and the others of its batch too, but none that the source has not handed
// over. In the widening, none of the batch is stored; in the growth of the
// first segment past 1024 values, its part up to there may be.
TEST(OutOfMemory, TheRatingThatNeededTheMemoryWasRead) {
  struct failing_append {
    const char* name;
    std::vector<std::string> parcels;  // the allocation after the last one fails
    int least;                         // the rating that needs it
    int most;                          // the ratings handed over by then
    int total;
  };
  const failing_append cases[] = {
      {"widening",
       {"10\n", digit_lines(1, 300), "70000\n" + digit_lines(302, 723)},
       301,
       1024,
       1024},
      {"growing", {"12\n", digit_lines(1, 1000), digit_lines(1001, 100)}, 1025, 1100, 4096},
  };
  for (const failing_append& c : cases) {
    for (const kernel_entry* k : available_kernels()) {
      counted_source source(c.parcels);
      reads = 0;
      fault = {.countdown = 0, .after_reads = static_cast<int>(c.parcels.size())};
      const verdict v = read_tournament(source, reader::default_capacity, k->kind);
      EXPECT_TRUE(fault.failed) << c.name << ", " << k->name;
      fault = {};
      const std::string start = "out of memory after reading ";
      const std::string end = " of " + std::to_string(c.total) + " ratings";
      ASSERT_TRUE(v.message.starts_with(start) && v.message.ends_with(end))
          << c.name << ", " << k->name << ": " << v.message;
      const int read = std::stoi(v.message.substr(start.size()));
      EXPECT_GE(read, c.least) << c.name << ", " << k->name;
      EXPECT_LE(read, c.most) << c.name << ", " << k->name;
    }
  }
}

// What an appender counts as read and not stored when memory runs out: the
// part of a failed append's batch that the list did not store (a first
// segment of 1024 values that must grow stores the rest), and what it held
// back or had set aside when a read failed, which its destructor tells the
// list.
TEST(OutOfMemory, AFailedAppendOrReadCountsWhatTheListDidNotStore) {
  struct append_case {
    const char* name;
    int stored;  // in the list before
    int held;    // single ratings held back
    int aside;   // a caller's batch set aside
    int batch;   // then handed over at once; -1 for a flush, 0 for a read that fails
    std::size_t unstored;
  };
  for (const append_case& c :
       {append_case{"a batch", 0, 0, 0, 20, 20},
        append_case{"a full batch of single ratings", 0, 256, 0, -1, 256},
        append_case{"held, flushed", 0, 10, 0, -1, 10},
        append_case{"held, then a read", 0, 10, 0, 0, 10},
        append_case{"held and set aside, then a read", 0, 3, 5, 0, 8},
        append_case{"a batch, part stored", 1020, 0, 0, 10, 6},
        append_case{"held, part stored", 1020, 10, 0, -1, 6},
        append_case{"held after some stored, then a read", 1020, 3, 0, 0, 3}}) {
    participant_list list;
    {
      list_appender append(list);
      for (int i = 0; i < c.stored; ++i)
        append(i % 10);
      append.flush();
    }
    const std::vector<std::int32_t> batch(static_cast<std::size_t>(std::max(c.batch, 0)), 7);
    std::size_t counted = 0;
    bool thrown = false;
    fault = {.countdown = 0};
    try {
      list_appender append(list);
      for (int i = 0; i < c.held; ++i)
        append(5);
      if (c.aside > 0) append.set_aside(static_cast<std::size_t>(c.aside));
      if (c.batch > 0) append.many(batch.data(), c.batch);
      if (c.batch < 0) append.flush();
      if (c.batch == 0) throw std::bad_alloc();  // as a source that runs out would
    } catch (const ratings_not_stored& e) {
      thrown = true;
      counted = e.count() + list.held_back();
    } catch (const std::bad_alloc&) {
      thrown = true;
      counted = list.held_back();
    }
    fault = {};
    EXPECT_TRUE(thrown) << c.name;
    EXPECT_EQ(counted, c.unstored) << c.name;
    EXPECT_EQ(list.size() + counted,
              static_cast<std::size_t>(c.stored + c.held + c.aside + std::max(c.batch, 0)))
        << c.name;
  }
}

// The second half of a bracket is stored in the memory of the first, which
// holds it already: the ratings take one half's memory, not two.
TEST(Memory, TheSecondHalfTakesTheFirstHalfsMemory) {
  constexpr int rounds = 21;  // a half fills two full segments
  constexpr std::size_t total = std::size_t{1} << rounds;
  std::string text = std::to_string(rounds) + "\n";
  std::int32_t best[2] = {-1, -1};
  std::size_t champion[2] = {0, 0};
  for (std::size_t i = 0; i < total; ++i) {
    const auto rating = static_cast<std::int32_t>(i * 7 % 10);
    const std::size_t half = i < total / 2 ? 0 : 1;
    if (rating >= best[half]) {
      best[half] = rating;
      champion[half] = i + 1;
    }
    text += static_cast<char>('0' + rating);
    text += '\n';
  }
  memory_source source(text);
  testing::bytes_asked = 0;
  const verdict v = read_tournament(source);
  EXPECT_EQ(v.message, "");
  EXPECT_EQ(static_cast<std::size_t>(v.runner_up), best[0] > best[1] ? champion[1] : champion[0]);
  // One-digit ratings take a byte: one half's segments, as they grow, come
  // to about 1.5 MiB, a second set would bring the total near 3.3 MiB.
  const std::size_t one_half = 3 * (total / 2) / 2;
  EXPECT_LT(testing::bytes_asked, one_half + (std::size_t{512} << 10));
}

// A copy that runs out of memory part way, at any of its allocations, leaves
// the list it was assigned to as it was, champion and all.
TEST(OutOfMemory, AFailedCopyLeavesTheListAsItWas) {
  participant_list target;
  for (std::int32_t i = 0; i < 5; ++i)
    target.push_back({10 * i, i % 3});  // numbers that do not run on: stored
  participant_list source;
  for (std::int32_t i = 0; i < 3000; ++i)
    source.push_back({7 * i, 1000 - i % 5});
  const participant_list before = target;
  const entry champion = target.champion();
  bool failed = true;
  for (long n = 0; failed; ++n) {
    reads = 0;
    fault = {.countdown = n};
    try {
      target = source;
    } catch (const std::bad_alloc&) {
      EXPECT_TRUE(target == before) << "allocation " << n;
      EXPECT_EQ(target.champion(), champion) << "allocation " << n;
    }
    failed = fault.failed;
    fault = {};
  }
  EXPECT_TRUE(target == source);
  EXPECT_EQ(target.champion(), source.champion());
}

}  // namespace
}  // namespace runner_up
