/*
 * Holds a bracket behind a pointer that copies deeply; a moved-from tree has a null state_, which
 * copies carry over and winner() rejects by throwing.
 */
#include "runner_up/tree.h"

#include <memory>
#include <stdexcept>

#include "storage/bracket.h"

namespace runner_up {

struct tree::state {
  bracket players;
};

tree::tree(const std::deque<entry>& list) : state_(std::make_unique<state>(state{bracket(list)})) {}

tree::tree(const tree& other)
    : state_(other.state_ ? std::make_unique<state>(*other.state_) : nullptr) {}

tree::tree(tree&& other) noexcept = default;

tree& tree::operator=(const tree& other) {
  // The temporary copy is complete before move assignment replaces state_, so a throw leaves *this
  // unchanged.
  if (this != &other) *this = tree(other);
  return *this;
}

tree& tree::operator=(tree&& other) noexcept = default;

tree::~tree() = default;

entry tree::winner() const {
  if (!state_) throw std::invalid_argument("tree::winner: the bracket has no participants");
  return state_->players.winner();
}

}  // namespace runner_up
