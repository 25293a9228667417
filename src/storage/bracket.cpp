#include "storage/bracket.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

namespace runner_up {

namespace {

void check_size(std::size_t size) {
  if (size > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw std::length_error("tree: more than 2147483647 participants");
  }
}

participant_list copied(const std::deque<entry>& list) {
  check_size(list.size());
  participant_list copy;
  for (const entry& e : list)
    copy.push_back(e);
  return copy;
}

// The highest of a piece of ratings, in a loop that the compiler vectorises.
std::int32_t highest(const int32_segments::piece& ratings) noexcept {
  return ratings.visit([](auto values) -> std::int32_t {
    using value = typename decltype(values)::value_type;
    value best = std::numeric_limits<value>::min();
    for (const value r : values)
      best = std::max(best, r);
    return best;
  });
}

// The last entry with the highest rating in [first, last): what a bracket whose
// leaves all stand on one level returns when the later block wins ties. Pieces
// of the list are scanned whole for their highest rating; only the last piece
// that holds the highest is searched for its position.
entry last_highest(const participant_list& list, std::size_t first, std::size_t last) {
  constexpr std::size_t piece = 2048;
  const int32_segments& ratings = list.ratings();
  int32_segments::piece best_piece = ratings.run(first, std::min(last, first + piece));
  std::size_t best_at = first;
  std::int32_t best = highest(best_piece);
  for (std::size_t at = first + best_piece.size(); at < last;) {
    const int32_segments::piece part = ratings.run(at, std::min(last, at + piece));
    const std::int32_t part_best = highest(part);
    if (part_best >= best) {
      best = part_best;
      best_piece = part;
      best_at = at;
    }
    at += part.size();
  }
  const std::size_t offset = best_piece.visit([best](auto values) {
    std::size_t i = values.size() - 1;
    while (values[i] != best)
      --i;
    return i;
  });
  return list[best_at + offset];
}

// The matches form a binary heap of 2m - 1 nodes: node u is played between its
// children 2u + 1 and 2u + 2, and the nodes m - 1 .. 2m - 2 are the participants
// in list order. The right child wins unless the left one is rated strictly higher.
// (This is the queue of the reversed list read backwards: each match consumes the
// next two entries and appends its winner, and the first of a pair wins ties.)
class heap_bracket {
 public:
  heap_bracket(const participant_list& list, std::uint64_t m)
      : list_(list), nodes_(2 * m - 1), first_leaf_(m - 1) {}

  // A complete heap has at most one subtree per level whose leaves span two
  // levels; every other subtree is a plain range of the list. So the recursion
  // follows one root-to-leaf path: O(log m) deep, O(m) work in all.
  [[nodiscard]] entry play(std::uint64_t u) const {
    std::uint64_t leftmost = u;
    std::uint64_t rightmost = u;
    while (2 * leftmost + 1 < nodes_)
      leftmost = 2 * leftmost + 1;
    while (2 * rightmost + 2 < nodes_)
      rightmost = 2 * rightmost + 2;
    if (std::bit_width(leftmost + 1) == std::bit_width(rightmost + 1)) {
      return last_highest(list_, offset(leftmost), offset(rightmost) + 1);
    }
    const entry left = play(2 * u + 1);
    const entry right = play(2 * u + 2);
    return left.second > right.second ? left : right;
  }

 private:
  [[nodiscard]] std::size_t offset(std::uint64_t leaf) const {
    return static_cast<std::size_t>(leaf - first_leaf_);
  }

  const participant_list& list_;
  std::uint64_t nodes_;
  std::uint64_t first_leaf_;
};

}  // namespace

bracket::bracket(const std::deque<entry>& list) : list_(copied(list)) {}

bracket::bracket(participant_list&& list) : list_(std::move(list)) {
  check_size(list_.size());
}

participant_list bracket::release() && noexcept {
  return std::move(list_);
}

entry bracket::winner() const {
  const std::size_t size = list_.size();
  if (size == 0) throw std::invalid_argument("tree::winner: the bracket has no participants");
  // All leaves on one level: the last of the highest, which the list noted as it grew.
  if (std::has_single_bit(size)) return list_.champion();
  return heap_bracket(list_, size).play(0);
}

}  // namespace runner_up
