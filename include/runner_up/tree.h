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
#include <utility>

#include "participant_list.h"

namespace runner_up {

// The bracket holds the participants in bracket order: the first two meet in
// the first round, their winner meets the winner of the next two, and so on.
class tree {
 public:
  // Copies the (number, rating) pairs in order; the numbers may be any values.
  // Throws std::length_error when the list holds more than INT32_MAX entries.
  explicit tree(const std::deque<std::pair<std::int32_t, std::int32_t>>& list);
  explicit tree(const participant_list& list);
  // Takes the list over without copying it: a half of a large bracket is gigabytes.
  explicit tree(participant_list&& list);

  // The champion: in every match the higher rating wins; on equal ratings the
  // participant from the later block wins. For a list whose size is not a power
  // of two, the matches pair entries as a queue would: of the reversed list,
  // each match takes the next two entries and sends its winner to the back.
  // Throws std::invalid_argument (a std::logic_error) on an empty list.
  [[nodiscard]] entry winner() const;

  [[nodiscard]] const participant_list& participants() const noexcept { return list_; }
  // Hands the list back, its memory with it (for the next bracket, say:
  // participant_list::restart); the tree is then empty.
  [[nodiscard]] participant_list release() && noexcept;
  [[nodiscard]] std::int32_t size() const noexcept { return m_; }

 private:
  participant_list list_;
  std::int32_t m_;
};

}  // namespace runner_up
