#include "tree.h"

#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace runner_up {
namespace {

constexpr std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t highest = std::numeric_limits<std::int32_t>::max();

participant_list make_list(const std::vector<std::int32_t>& ratings) {
  participant_list list;
  for (std::size_t i = 0; i < ratings.size(); ++i) {
    list.emplace_back(static_cast<std::int32_t>(i + 1), ratings[i]);
  }
  return list;
}

// The matches played literally: the reversed list as a queue, each match
// taking the next two entries and appending its winner.
entry literal_winner(const participant_list& list) {
  std::deque<entry> work;
  for (std::size_t i = list.size(); i-- > 0;)
    work.push_back(list[i]);
  const auto m = static_cast<std::int64_t>(list.size());
  for (std::int64_t i = 0; i < 2 * (m - 1); i += 2) {
    const entry x = work[static_cast<std::size_t>(i)];
    const entry y = work[static_cast<std::size_t>(i + 1)];
    work.push_back(x.second < y.second ? y : x);
  }
  return work.back();
}

struct winner_case {
  const char* name;
  std::vector<std::int32_t> ratings;
  std::int32_t champion;  // the champion's number
};

void PrintTo(const winner_case& c, std::ostream* os) {
  *os << c.name;
}

class WinnerTable : public ::testing::TestWithParam<winner_case> {};

TEST_P(WinnerTable, ChampionAndItsRating) {
  const winner_case& c = GetParam();
  const participant_list list = make_list(c.ratings);
  const tree bracket(list);
  const entry champion = bracket.winner();
  EXPECT_EQ(champion.first, c.champion);
  EXPECT_EQ(champion.second, c.ratings[static_cast<std::size_t>(c.champion - 1)]);
  EXPECT_EQ(champion, literal_winner(list));
}

INSTANTIATE_TEST_SUITE_P(
    Brackets, WinnerTable,
    ::testing::Values(winner_case{"one", {42}, 1}, winner_case{"two_second_higher", {1, 2}, 2},
                      winner_case{"two_equal", {5, 5}, 2},
                      winner_case{"two_first_higher", {3, 2}, 1},
                      winner_case{"pairs_of_ties", {7, 7, 3, 3}, 2},
                      winner_case{"four_equal", {4, 4, 4, 4}, 4},
                      winner_case{"distinct_max_first", {9, 1, 2, 3}, 1},
                      winner_case{"distinct_max_third", {1, 2, 9, 3}, 3},
                      winner_case{"negative", {-5, -3, -4, -9}, 2},
                      winner_case{"extremes", {lowest, highest, highest, lowest}, 3},
                      winner_case{"all_lowest", {lowest, lowest}, 2},
                      winner_case{"eight_equal", {0, 0, 0, 0, 0, 0, 0, 0}, 8},
                      // Not powers of two: the leftover entry meets the round's first winner.
                      winner_case{"three_equal", {6, 6, 6}, 1},
                      winner_case{"three_first_ties_winner", {2, 2, 1}, 1},
                      winner_case{"three_increasing", {1, 2, 3}, 3},
                      winner_case{"five_equal", {1, 1, 1, 1, 1}, 3},
                      winner_case{"six_equal", {8, 8, 8, 8, 8, 8}, 2}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Tree, EmptyBracketHasNoWinner) {
  const tree empty{participant_list{}};
  EXPECT_EQ(empty.size(), 0);
  EXPECT_THROW((void)empty.winner(), std::logic_error);
}

TEST(Tree, RepeatedCallsAgreeAndLeaveTheListAlone) {
  const participant_list list = make_list({3, 9, 9, 1, 9, 2, 0});
  const tree bracket(list);
  const entry first = bracket.winner();
  EXPECT_EQ(bracket.winner(), first);
  EXPECT_EQ(bracket.participants(), list);
  EXPECT_EQ(bracket.size(), 7);
}

TEST(Tree, MovedInListIsTakenOver) {
  participant_list list = make_list({1, 5, 5, 2});
  const participant_list copy = list;
  const tree bracket(std::move(list));
  EXPECT_EQ(bracket.participants(), copy);
  EXPECT_EQ(bracket.winner(), (entry{3, 5}));
}

// Every size up to a few hundred and some larger ones, with few distinct
// ratings so that ties decide most matches.
TEST(Tree, AgreesWithTheLiteralMatchesOnRandomBrackets) {
  std::mt19937 rng(20261220);
  std::vector<std::size_t> sizes;
  for (std::size_t m = 1; m <= 300; ++m)
    sizes.push_back(m);
  for (const int m : {511, 512, 513, 1000, 1023, 1025, 4097})
    sizes.push_back(static_cast<std::size_t>(m));
  for (const std::size_t m : sizes) {
    for (const std::int32_t spread : {1, 3, 1000}) {
      std::uniform_int_distribution<std::int32_t> rating(-spread, spread);
      std::vector<std::int32_t> ratings(m);
      for (auto& r : ratings)
        r = rating(rng);
      const participant_list list = make_list(ratings);
      ASSERT_EQ(tree(list).winner(), literal_winner(list)) << "m = " << m << ", spread " << spread;
    }
  }
}

// Lists longer than one segment of storage: the scans run across segments.
TEST(Tree, BracketsOverSeveralSegments) {
  constexpr std::size_t segment = participant_list::segment_size;
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::int32_t> rating(-2, 2);
  for (const std::size_t m : {4 * segment, 2 * segment + 3}) {
    std::vector<std::int32_t> ratings(m);
    for (auto& r : ratings)
      r = rating(rng);
    // The highest rating twice, on both sides of a segment boundary: the later one wins.
    ratings[segment - 1] = 9;
    ratings[segment + 5] = 9;
    const participant_list list = make_list(ratings);
    EXPECT_EQ(tree(list).winner(), literal_winner(list)) << "m = " << m;
    if (m == 4 * segment) {
      EXPECT_EQ(tree(list).winner(), (entry{static_cast<std::int32_t>(segment) + 6, 9}));
    }
  }
}

}  // namespace
}  // namespace runner_up
