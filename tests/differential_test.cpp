// Random tournaments with many ties against a model that plays every round.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chunked_source.h"
#include "model.h"
#include "read/read_tournament.h"
#include "runner_up/tournament.h"

namespace runner_up {
namespace {

using testing::model_runner_up;

// The text of a tournament in varied layouts; ratings_end is set to where its
// last rating ends.
std::string layout(std::mt19937& rng, const std::vector<std::int32_t>& ratings, int rounds,
                   std::size_t& ratings_end) {
  static constexpr const char* gaps[] = {" ", "\n", "\t", "  ", "\r\n", " \v\f "};
  std::uniform_int_distribution<std::size_t> gap(0, std::size(gaps) - 1);
  std::uniform_int_distribution<int> coin(0, 3);
  std::string text = std::to_string(rounds);
  for (const std::int32_t r : ratings) {
    text += gaps[gap(rng)];
    if (coin(rng) == 0) {  // the same value with a sign and leading zeros
      text += r < 0 ? "-00" : "+00";
      text += std::to_string(r < 0 ? -static_cast<std::int64_t>(r) : r);
    } else {
      text += std::to_string(r);
    }
  }
  ratings_end = text.size();
  if (coin(rng) == 0) text += " trailing junk";
  return text;
}

// The same ratings packed with their signs (+3-5+7), as some generators
// write them; mixed, a space now and then, after which a rating may go
// without its sign.
std::string packed_layout(std::mt19937& rng, const std::vector<std::int32_t>& ratings, int rounds,
                          bool mixed, std::size_t& ratings_end) {
  std::uniform_int_distribution<int> coin(0, 3);
  std::string text = std::to_string(rounds) + "\n";
  for (const std::int32_t r : ratings) {
    const bool spaced = mixed && coin(rng) == 0;
    if (spaced) text += ' ';
    if (r >= 0 && !(spaced && coin(rng) < 2)) text += '+';
    text += std::to_string(r);
  }
  ratings_end = text.size();
  text += coin(rng) == 0 ? "+" : "\n";
  return text;
}

// Every kernel this processor has gives the expected answer, with a small
// buffer and reads of `chunk` bytes (refills everywhere) and as shipped, and
// gives back what it read after the last rating.
void every_kernel_answers(const std::string& text, std::size_t ratings_end, std::int32_t expected,
                          std::size_t chunk) {
  for (const kernel_entry* k : available_kernels()) {
    testing::chunked_source small(text, chunk);
    memory_source whole(text);
    const verdict a = read_tournament(small, reader::min_capacity, k->kind);
    const verdict b = read_tournament(whole, reader::default_capacity, k->kind);
    ASSERT_EQ(a.message, "") << k->name << ": " << text;
    ASSERT_EQ(a.runner_up, expected) << k->name << ": " << text;
    ASSERT_EQ(testing::rest_of(small), text.substr(ratings_end)) << k->name << ": " << text;
    ASSERT_EQ(b.message, "") << k->name;
    ASSERT_EQ(b.runner_up, expected) << k->name;
  }
}

// The ratings of a bracket of 1 to most_rounds rounds, drawn from one of the
// ranges.
std::vector<std::int32_t> random_bracket(
    std::mt19937& rng, int most_rounds,
    const std::array<std::pair<std::int32_t, std::int32_t>, 4>& ranges, int& rounds) {
  rounds = std::uniform_int_distribution<int>(1, most_rounds)(rng);
  const auto [lowest, highest] =
      ranges[static_cast<std::size_t>(std::uniform_int_distribution<int>(0, 3)(rng))];
  std::uniform_int_distribution<std::int32_t> rating(lowest, highest);
  std::vector<std::int32_t> ratings(std::size_t{1} << rounds);
  for (auto& r : ratings)
    r = rating(rng);
  return ratings;
}

// Ratings one a line, as rating lists have them: one line end for the whole
// text (LF, CRLF, or another two spaces), and now and then a line that ends
// otherwise.
std::string lines_layout(std::mt19937& rng, const std::vector<std::int32_t>& ratings, int rounds,
                         std::size_t& ratings_end) {
  static constexpr const char* line_ends[] = {"\n", "\r\n", "\n\n", "  ", " \r\n"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(line_ends) - 1);
  std::uniform_int_distribution<int> odd(0, 99);
  const std::string line_end = line_ends[pick(rng)];
  std::string text = std::to_string(rounds) + line_end;
  for (const std::int32_t r : ratings)
    text += std::to_string(r) + (odd(rng) == 0 ? line_ends[pick(rng)] : line_end);
  ratings_end = text.find_last_not_of(" \r\n") + 1;
  return text;
}

TEST(Differential, RandomBracketsAgreeWithTheRoundByRoundModel) {
  std::mt19937 rng(4242);
  for (int trial = 0; trial < 600; ++trial) {
    int rounds = 0;
    const std::vector<std::int32_t> ratings =
        random_bracket(rng, 11, {{{-1, 1}, {-4, 4}, {-100, 100}, {INT32_MIN, INT32_MAX}}}, rounds);
    std::size_t ratings_end = 0;
    const std::string text = layout(rng, ratings, rounds, ratings_end);

    const std::int32_t expected = model_runner_up(ratings);
    every_kernel_answers(text, ratings_end, expected, 1 + static_cast<std::size_t>(trial % 13));
    if (::testing::Test::HasFatalFailure()) return;
    // The library's entry point, on the text in memory.
    const verdict c = find_runner_up(std::string_view(text));
    ASSERT_EQ(c.message, "") << text;
    ASSERT_EQ(c.runner_up, expected) << text;
  }
}

// Packed and mixed text of every length, through every kernel.
TEST(Differential, PackedBracketsAgreeWithTheRoundByRoundModel) {
  std::mt19937 rng(4343);
  for (int trial = 0; trial < 400; ++trial) {
    int rounds = 0;
    const std::vector<std::int32_t> ratings = random_bracket(
        rng, 12, {{{-9, 9}, {-100, 100}, {-3000, 3000}, {INT32_MIN, INT32_MAX}}}, rounds);
    std::size_t ratings_end = 0;
    const std::string text = packed_layout(rng, ratings, rounds, trial % 2 == 1, ratings_end);
    every_kernel_answers(text, ratings_end, model_runner_up(ratings),
                         1 + static_cast<std::size_t>(trial % 13));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

// Four-digit ratings one a line with LF, CRLF or other line ends, and some
// of three or five digits, through every kernel.
TEST(Differential, RatingListsAgreeWithTheRoundByRoundModel) {
  std::mt19937 rng(4444);
  for (int trial = 0; trial < 300; ++trial) {
    int rounds = 0;
    const std::vector<std::int32_t> ratings =
        random_bracket(rng, 12, {{{1000, 9999}, {1000, 3000}, {1000, 1003}, {900, 10100}}}, rounds);
    std::size_t ratings_end = 0;
    const std::string text = lines_layout(rng, ratings, rounds, ratings_end);
    every_kernel_answers(text, ratings_end, model_runner_up(ratings),
                         1 + static_cast<std::size_t>(trial % 13));
    if (::testing::Test::HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace runner_up
