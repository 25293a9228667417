#include "runner_up/tree.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "literal_bracket.h"
#include "storage/bracket.h"

namespace runner_up {
namespace {

constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();

using pairs = std::deque<std::pair<std::int32_t, std::int32_t>>;

// Participants numbered first, first + 1, .. unless numbers are given.
pairs make_pairs(const std::vector<std::int32_t>& ratings,
                 const std::vector<std::int32_t>& numbers = {}, std::int32_t first = 1) {
  pairs list;
  for (std::size_t i = 0; i < ratings.size(); ++i) {
    list.emplace_back(numbers.empty() ? first + static_cast<std::int32_t>(i) : numbers[i],
                      ratings[i]);
  }
  return list;
}

using testing::literal_winner;

struct winner_case {
  const char* name;
  std::vector<std::int32_t> ratings;
  std::size_t champion;                 // 1-based position of the champion in the list
  std::vector<std::int32_t> numbers{};  // the participants' numbers, if not 1 .. m
};

void PrintTo(const winner_case& c, std::ostream* os) {
  *os << c.name;
}

class WinnerTable : public ::testing::TestWithParam<winner_case> {};

// Through the constructor that callers use, from a deque of pairs.
TEST_P(WinnerTable, ChampionAndItsRating) {
  const winner_case& c = GetParam();
  const pairs list = make_pairs(c.ratings, c.numbers);
  const tree bracket(list);
  EXPECT_EQ(bracket.winner(), list[c.champion - 1]);
  EXPECT_EQ(bracket.winner(), literal_winner(list));
}

INSTANTIATE_TEST_SUITE_P(
    Brackets, WinnerTable,
    ::testing::Values(
        winner_case{"one", {42}, 1}, winner_case{"two_second_higher", {1, 2}, 2},
        winner_case{"two_equal", {5, 5}, 2}, winner_case{"two_first_higher", {3, 2}, 1},
        winner_case{"pairs_of_ties", {7, 7, 3, 3}, 2}, winner_case{"four_equal", {4, 4, 4, 4}, 4},
        winner_case{"distinct_max_first", {9, 1, 2, 3}, 1},
        winner_case{"distinct_max_third", {1, 2, 9, 3}, 3},
        winner_case{"negative", {-5, -3, -4, -9}, 2},
        winner_case{"extremes", {lowest, highest, highest, lowest}, 3},
        winner_case{"all_lowest", {lowest, lowest}, 2},
        winner_case{"eight_equal", {0, 0, 0, 0, 0, 0, 0, 0}, 8},
        // Numbers are the caller's: kept as given, whatever they are.
        winner_case{"numbers_given", {7, 7, 3, 3}, 2, {40, -2, 0, highest}},
        winner_case{"numbers_descending", {1, 9, 9, 2}, 3, {4, 3, 2, 1}},
        winner_case{"numbers_run_on_from_elsewhere", {5, 1, 6, 6}, 4, {9, 10, 11, 12}},
        // Not powers of two: the leftover entry meets the round's first winner.
        winner_case{"three_equal", {6, 6, 6}, 1},
        winner_case{"three_first_ties_winner", {2, 2, 1}, 1},
        winner_case{"three_increasing", {1, 2, 3}, 3},
        // The leftover first entry wins its tie against the round's winner,
        // wherever that winner stands.
        winner_case{"three_first_and_last_tie", {9, 1, 9}, 1},
        winner_case{"three_first_and_second_tie", {9, 9, 1}, 1},
        winner_case{"three_last_two_tie", {1, 9, 9}, 3},
        winner_case{"five_equal", {1, 1, 1, 1, 1}, 3},
        winner_case{"six_equal", {8, 8, 8, 8, 8, 8}, 2}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Tree, EmptyBracketHasNoWinner) {
  const tree empty{pairs{}};
  EXPECT_THROW((void)empty.winner(), std::logic_error);
}

TEST(Tree, KeepsItsOwnCopyOfTheList) {
  auto list = std::make_unique<pairs>(make_pairs({3, 9, 9, 1, 9, 2, 0, 4}));
  const tree bracket(*list);
  const entry first = bracket.winner();
  EXPECT_EQ(first, (entry{5, 9}));
  (*list)[4].second = -1;
  list->push_back({9, 100});
  EXPECT_EQ(bracket.winner(), first);
  list.reset();
  EXPECT_EQ(bracket.winner(), first);
}

TEST(Tree, RepeatedCallsAgreeAndLeaveTheListAlone) {
  participant_list list;
  for (const entry& e : make_pairs({3, 9, 9, 1, 9, 2, 0}))
    list.push_back(e);
  bracket players{participant_list(list)};
  const entry first = players.winner();
  EXPECT_EQ(players.winner(), first);
  const participant_list back = std::move(players).release();
  EXPECT_EQ(back, list);
  EXPECT_EQ(back.size(), 7U);
}

TEST(Tree, MovedInListIsTakenOver) {
  participant_list list(11);
  const std::int32_t ratings[] = {1, 5, 5, 2};
  list.append_ratings(ratings, 4);
  const participant_list copy = list;
  bracket players(std::move(list));
  EXPECT_EQ(players.winner(), (entry{13, 5}));
  // And handed back, whole, which leaves the bracket empty.
  const participant_list back = std::move(players).release();
  EXPECT_EQ(back, copy);
  EXPECT_EQ(back.champion(), (entry{13, 5}));
  // NOLINTNEXTLINE(bugprone-use-after-move): what a release leaves
  EXPECT_THROW((void)players.winner(), std::logic_error);
  EXPECT_TRUE(std::move(players).release().empty());
}

// Copies and moves of the public tree: each copy answers alone, and a tree
// moved from is an empty bracket.
TEST(Tree, CopiesAndMoves) {
  const pairs list = make_pairs({3, 9, 9, 1, 9, 2, 0});
  tree original(list);
  const entry champion = original.winner();
  tree copy(original);
  tree assigned{pairs{{1, 1}}};
  assigned = copy;
  EXPECT_EQ(copy.winner(), champion);
  EXPECT_EQ(assigned.winner(), champion);
  tree moved(std::move(original));
  EXPECT_EQ(moved.winner(), champion);
  // NOLINTNEXTLINE(bugprone-use-after-move): what a move leaves
  EXPECT_THROW((void)original.winner(), std::invalid_argument);
  original = std::move(moved);
  EXPECT_EQ(original.winner(), champion);
  tree copy_of_empty(moved);  // NOLINT(bugprone-use-after-move)
  EXPECT_THROW((void)copy_of_empty.winner(), std::invalid_argument);
}

// Every size up to a few hundred and some larger ones, with few distinct
// ratings so that ties decide most matches; numbers that run on and numbers
// that do not, which the tree stores apart.
TEST(Tree, AgreesWithTheLiteralMatchesOnRandomBrackets) {
  std::mt19937 rng(20261220);
  std::vector<std::size_t> sizes;
  for (std::size_t m = 1; m <= 300; ++m)
    sizes.push_back(m);
  for (const int m : {511, 512, 513, 1000, 1023, 1025, 4097})
    sizes.push_back(static_cast<std::size_t>(m));
  std::uniform_int_distribution<std::int32_t> any_number(lowest, highest);
  for (const std::size_t m : sizes) {
    for (const std::int32_t spread : {1, 3, 1000}) {
      std::uniform_int_distribution<std::int32_t> rating(-spread, spread);
      std::vector<std::int32_t> ratings(m);
      std::vector<std::int32_t> numbers(m);
      for (std::size_t i = 0; i < m; ++i) {
        ratings[i] = rating(rng);
        numbers[i] = any_number(rng);
      }
      for (const pairs& list : {make_pairs(ratings), make_pairs(ratings, numbers)}) {
        ASSERT_EQ(tree(list).winner(), literal_winner(list))
            << "m = " << m << ", spread " << spread;
      }
    }
  }
}

// A list appended to in batches, as the program reads a half, gives the
// champion that the matches give: ties in and across batches, over segment
// boundaries for the largest.
TEST(Tree, ListsAppendedInBatchesAgreeWithTheLiteralMatches) {
  std::mt19937 rng(3);
  for (std::size_t m = 1; m <= (std::size_t{1} << 20); m *= 4) {
    for (const std::int32_t spread : {1, 2, 70000}) {
      std::uniform_int_distribution<std::int32_t> rating(-spread, spread);
      std::vector<std::int32_t> ratings(m);
      for (auto& r : ratings)
        r = rating(rng);
      participant_list list(1);
      for (std::size_t at = 0; at < m; at += 300) {
        const std::size_t count = std::min<std::size_t>(300, m - at);
        if (at % 900 == 600) {
          list.push_rating(ratings[at]);
          list.append_ratings(ratings.data() + at + 1, count - 1);
        } else {
          list.append_ratings(ratings.data() + at, count);
        }
      }
      ASSERT_EQ(bracket(std::move(list)).winner(), literal_winner(make_pairs(ratings)))
          << "m = " << m << ", spread " << spread;
    }
  }
}

// Not a power of two, all ratings equal: the ties decide every match, and
// the champion lies in a different piece of the list's scan than the
// participants rated the same before it.
TEST(Tree, TiesAcrossPiecesOfALongUnevenBracket) {
  pairs list;
  for (std::int32_t i = 1; i <= 10000; ++i)
    list.emplace_back(i, 7);
  EXPECT_EQ(tree(list).winner(), (entry{6384, 7}));
  EXPECT_EQ(tree(list).winner(), literal_winner(list));
}

// Lists longer than one segment of storage: the scans run across segments,
// stored in one width or in different ones (segments of 1, 2 and 4 bytes).
TEST(Tree, BracketsOverSeveralSegments) {
  constexpr std::size_t segment = int32_segments::segment_size;
  struct spread {
    const char* name;
    std::int32_t low;   // ratings from low to low + 4
    std::int32_t wide;  // one rating of the second segment, unless 0
    bool literal;       // also played match by match (slow)
  };
  for (const spread& c :
       {spread{"bytes", -2, 0, true}, spread{"shorts", 30000, 0, false},
        spread{"ints", -2000000000, 0, false}, spread{"bytes_then_ints", -2, -70000, true},
        spread{"bytes_then_shorts", -2, -200, false}}) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::int32_t> rating(c.low, c.low + 4);
    std::vector<std::int32_t> ratings(2 * segment);
    for (auto& r : ratings)
      r = rating(rng);
    if (c.wide != 0) ratings[segment + 100] = c.wide;
    // The highest rating twice, on both sides of a segment boundary: the later one wins.
    ratings[segment - 1] = c.low + 9;
    ratings[segment + 5] = c.low + 9;
    std::vector<std::int32_t> numbers(ratings.size());
    for (std::size_t i = 0; i < numbers.size(); ++i)
      numbers[i] = static_cast<std::int32_t>(numbers.size() - i);
    for (const pairs& list : {make_pairs(ratings, {}, -7), make_pairs(ratings, numbers)}) {
      const entry champion = tree(list).winner();
      EXPECT_EQ(champion, list[segment + 5]) << c.name;
      if (c.literal) {
        EXPECT_EQ(champion, literal_winner(list)) << c.name;
      }
    }
  }
}

}  // namespace
}  // namespace runner_up
