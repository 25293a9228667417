// One bracket of a single-elimination tournament and its champion.
//
//   #include <runner_up/tree.h>
//   std::deque<std::pair<std::int32_t, std::int32_t>> list{{1, 7}, {2, 9}, {3, 9}, {4, 2}};
//   runner_up::entry champion = runner_up::tree(list).winner();  // {3, 9}
//
// Part of the runner_up library (find_package(runner_up), pkg-config runner_up).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

#include <runner_up/version.h>

namespace runner_up {

// A participant: first its number, then its rating.
using entry = std::pair<std::int32_t, std::int32_t>;

// The participants of one bracket, in bracket order: the first two meet in
// the first round, their winner meets the winner of the next two, and so on.
class RUNNER_UP_API tree {
 public:
  // Copies the (number, rating) pairs in order; the numbers may be any values.
  // Throws std::length_error when the list holds more than INT32_MAX entries,
  // and std::bad_alloc when memory runs out.
  explicit tree(const std::deque<std::pair<std::int32_t, std::int32_t>>& list);
  tree(const tree& other);
  // Leaves `other` as an empty bracket.
  tree(tree&& other) noexcept;
  tree& operator=(const tree& other);
  tree& operator=(tree&& other) noexcept;
  ~tree();

  // The champion, by value; the tree is left as it was, so any number of calls
  // give the same entry. The higher rating wins every match. The matches are
  // played as a queue: the list is reversed, and each match takes the next two
  // entries and sends its winner to the back, where the first of the two wins
  // a tie. When the size is a power of two, that makes the champion the last
  // of the highest-rated participants in the list (a tie goes to the later
  // block); otherwise an entry left over at the end of a round meets that
  // round's first winner and wins a tie against it: of {(1, 9), (2, 1),
  // (3, 9)} the champion is (1, 9).
  // Throws std::invalid_argument (a std::logic_error) on an empty list.
  [[nodiscard]] entry winner() const;

 private:
  struct state;
  std::unique_ptr<state> state_;
};

}  // namespace runner_up
