// The bracket behind runner_up::tree, on the compact participant list: the
// program hands it a half's list without a copy, and takes the memory back.
#pragma once

#include <deque>

#include "storage/participant_list.h"

namespace runner_up {

class bracket {
 public:
  // Throw std::length_error when the list holds more than INT32_MAX entries.
  explicit bracket(const std::deque<entry>& list);
  explicit bracket(participant_list&& list);

  // See tree::winner; throws std::invalid_argument on an empty list.
  [[nodiscard]] entry winner() const;

  // Hands the list back, its memory with it (for the next bracket:
  // participant_list::restart); the bracket is then empty.
  [[nodiscard]] participant_list release() && noexcept;

 private:
  participant_list list_;
};

}  // namespace runner_up
