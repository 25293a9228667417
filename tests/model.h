// The round-by-round model of a bracket, written plainly, that the
// differential test and the fuzz target hold the program against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace runner_up::testing {

// Plays the bracket round by round (participants 2k - 1 and 2k first, then
// the winners of adjacent blocks), the later block winning ties, and returns
// the 1-based number of the final's loser. Needs at least two ratings, a
// power of two of them.
inline std::int32_t model_runner_up(const std::vector<std::int32_t>& ratings) {
  std::vector<std::size_t> alive(ratings.size());
  for (std::size_t i = 0; i < alive.size(); ++i)
    alive[i] = i;
  for (;;) {
    std::vector<std::size_t> winners;
    std::size_t loser = 0;
    for (std::size_t k = 0; k + 1 < alive.size(); k += 2) {
      const std::size_t left = alive[k];
      const std::size_t right = alive[k + 1];
      const bool right_wins = ratings[right] >= ratings[left];
      winners.push_back(right_wins ? right : left);
      loser = right_wins ? left : right;
    }
    if (winners.size() == 1) return static_cast<std::int32_t>(loser + 1);
    alive = std::move(winners);
  }
}

}  // namespace runner_up::testing
