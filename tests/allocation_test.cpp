// Memory that runs out at a chosen allocation, in this process (see
// failing_new.h). The messages must name the step that failed.
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "failing_new.h"
#include "participant_list.h"
#include "read_tournament.h"
#include "reader.h"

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
  // The number of rounds comes in the first read; the ratings' lists come after it.
  const verdict v = answer_with({.countdown = 0, .after_reads = 1});
  EXPECT_EQ(v.message, "out of memory after reading 0 of 4 ratings");
}

// Each allocation in turn: a clean error that says how far the program got
// (before the number of rounds exactly when nothing had been read; never
// fewer ratings than at an earlier allocation; the second half's list counts
// the first half in), and once no allocation is left to fail, the answer.
TEST(OutOfMemory, EveryAllocationInTurn) {
  const std::vector<std::string> after = {"out of memory after reading 0 of 4 ratings",
                                          "out of memory after reading 2 of 4 ratings",
                                          "out of memory after reading 4 of 4 ratings"};
  long n = 0;
  std::ptrdiff_t furthest = 0;  // in `after`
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
  EXPECT_GE(n, 3);         // the buffer, and the lists of both halves
  EXPECT_GE(furthest, 1);  // the second half's list: its first segment is not kept
  const verdict v = answer_with({});
  EXPECT_EQ(v.message, "(no allocation failed)");
  EXPECT_EQ(v.runner_up, 2);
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
