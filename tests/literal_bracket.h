// The matches of a bracket played literally, which the tree's tests and the
// library's fuzz target hold the tree against.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace runner_up::testing {

// The reversed list as a queue: each match takes the next two entries and
// appends its winner, the first of the two winning a tie. The list, of
// (number, rating) pairs in any container with rbegin() and rend(), must not
// be empty.
template <class List>
std::pair<std::int32_t, std::int32_t> literal_winner(const List& list) {
  std::vector<std::pair<std::int32_t, std::int32_t>> work(list.rbegin(), list.rend());
  work.reserve(2 * work.size());
  const auto m = static_cast<std::int64_t>(work.size());
  for (std::int64_t i = 0; i < 2 * (m - 1); i += 2) {
    const auto x = work[static_cast<std::size_t>(i)];
    const auto y = work[static_cast<std::size_t>(i + 1)];
    work.push_back(x.second < y.second ? y : x);
  }
  return work.back();
}

}  // namespace runner_up::testing
