// One bracket of a single-elimination tournament and its champion.
#pragma once

#include <cstdint>
#include <deque>
#include <utility>

#include "participant_list.h"

namespace runner_up {

class tree {
 public:
  // Copies the (number, rating) pairs in order. Throws std::length_error when
  // the list holds more than INT32_MAX entries.
  explicit tree(const std::deque<std::pair<std::int32_t, std::int32_t>>& list);
  explicit tree(const participant_list& list);
  // Takes the list over without copying it: a half of a large bracket is gigabytes.
  explicit tree(participant_list&& list);

  // The champion: in every match the higher rating wins; on equal ratings the
  // participant from the later block wins. For a list whose size is not a power
  // of two, the matches pair entries as a queue would (see tree.cpp).
  // Throws std::invalid_argument (a std::logic_error) on an empty list.
  [[nodiscard]] entry winner() const;

  [[nodiscard]] const participant_list& participants() const noexcept { return list_; }
  [[nodiscard]] std::int32_t size() const noexcept { return m_; }

 private:
  participant_list list_;
  std::int32_t m_;
};

}  // namespace runner_up
