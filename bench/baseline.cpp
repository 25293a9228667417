// The yardstick: the straightforward program, reading with std::cin >> and
// evaluating each half by playing its matches on a reversed working copy.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <iostream>
#include <utility>

namespace {

using entry = std::pair<std::int32_t, std::int32_t>;

class bracket {
 public:
  explicit bracket(const std::deque<entry>& list)
      : list_(list), m_(static_cast<std::int64_t>(list_.size())) {}

  // Plays the bracket as a queue. Each match reads the entries at i and i + 1 and appends its
  // winner, so m entries grow to 2m - 1 and the last one is the champion. The list must not be
  // empty, as back() needs an element.
  [[nodiscard]] entry winner() const {
    std::deque<entry> work(list_);
    std::reverse(work.begin(), work.end());
    for (std::int64_t i = 0; i < 2 * (m_ - 1); i += 2) {
      const entry x = work[static_cast<std::size_t>(i)];
      const entry y = work[static_cast<std::size_t>(i + 1)];
      // A tie goes to x, which in the first round is the later of the two in the list, because the
      // copy is reversed.
      work.push_back(x.second < y.second ? y : x);
    }
    return work.back();
  }

 private:
  std::deque<entry> list_;
  std::int64_t m_;
};

}  // namespace

int main() {
  std::deque<entry> first;
  std::deque<entry> second;
  std::int32_t n = 0;
  std::int32_t rating = 0;
  std::cin >> n;
  for (std::int32_t c = 0; static_cast<double>(c) < std::pow(2, n - 1); ++c) {
    std::cin >> rating;
    first.emplace_back(c + 1, rating);
  }
  // For n = 2 the first half holds participants 1 and 2, and this loop numbers the rest 3 and 4.
  for (auto d = static_cast<std::int32_t>(std::pow(2, n - 1));
       static_cast<double>(d) < std::pow(2, n); ++d) {
    std::cin >> rating;
    second.emplace_back(d + 1, rating);
  }
  const bracket a(first);
  const bracket b(second);
  const entry wa = a.winner();
  const entry wb = b.winner();
  // The champion with the lower rating is the runner-up; on equal ratings the first half's is
  // printed.
  std::cout << (wa.second > wb.second ? wb.first : wa.first) << std::endl;
  return 0;
}
