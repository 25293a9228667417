/*
 * Grows, copies, moves and frees the segmented arrays behind a participant list, and keeps the
 * list's two arrays in step. A segment belongs to one int32_segments object, which frees it in
 * clear(). Participant numbers are computed from the first number until push_back meets one that
 * breaks the sequence; from then on numbers_ holds one value for each rating.
 */
#include "participant_list.h"

#include <new>

namespace runner_up {

namespace {

constexpr std::size_t first_capacity = 1024;

// Raw memory: the lists write every value before they read it, so no page
// is touched twice.
std::int32_t* allocate(std::size_t capacity) {
  return static_cast<std::int32_t*>(::operator new(capacity * sizeof(std::int32_t)));
}

void release(std::int32_t* segment) noexcept {
  ::operator delete(segment);
}

}  // namespace

int32_segments::int32_segments(const int32_segments& other) {
  append_from(other);
}

int32_segments::int32_segments(int32_segments&& other) noexcept
    : segments_(std::move(other.segments_)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {
  // With no segments and zero counts, the source's destructor frees nothing and the source can be
  // filled again.
  other.segments_.clear();
}

int32_segments& int32_segments::operator=(const int32_segments& other) {
  // The copy is built in a temporary and then moved in, so a failed allocation leaves this object
  // unchanged.
  if (this != &other) *this = int32_segments(other);
  return *this;
}

int32_segments& int32_segments::operator=(int32_segments&& other) noexcept {
  if (this != &other) {
    clear();
    segments_ = std::move(other.segments_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    other.segments_.clear();
  }
  return *this;
}

int32_segments::~int32_segments() {
  clear();
}

void int32_segments::append_from(const int32_segments& other) {
  for (std::size_t done = 0; done < other.size_;) {
    // A run stops at a segment's end: 600000 values are copied as 524288 and then 75712.
    const std::span<const std::int32_t> part = other.run(done, other.size_);
    append(part.data(), part.size());
    done += part.size();
  }
}

void int32_segments::clear() noexcept {
  for (std::int32_t* segment : segments_)
    release(segment);
  segments_.clear();
  segments_.shrink_to_fit();
  size_ = 0;
  capacity_ = 0;
}

void int32_segments::grow() {
  // The first segment's capacity goes 1024, 2048 and so on up to 524288; after that each call adds
  // another 524288.
  if (capacity_ == 0 || capacity_ >= segment_size) {
    const std::size_t capacity = capacity_ == 0 ? first_capacity : segment_size;
    // Reserved first, so that push_back cannot throw while nothing yet owns the new segment.
    segments_.reserve(segments_.size() + 1);
    segments_.push_back(allocate(capacity));
    capacity_ += capacity;
    return;
  }
  // The first segment moves to one twice its size.
  const std::size_t capacity = 2 * capacity_;
  // Allocated before the old segment is released: if this throws, the values are still in place.
  std::int32_t* const larger = allocate(capacity);
  std::copy_n(segments_[0], size_, larger);
  release(segments_[0]);
  segments_[0] = larger;
  capacity_ = capacity;
}

void participant_list::push_back(const entry& e) {
  // An empty list takes any number as its new start. With 5 and 6 held, a 9 differs from the
  // expected 7, so 5 and 6 are written out before 9 joins them.
  if (empty()) {
    first_number_ = e.first;
  } else if (!numbers_stored() && e.first != next_number()) {
    int32_segments numbers;  // built aside: a failure leaves the list as it was
    for (std::size_t i = 0; i < size(); ++i)
      numbers.push_back(number(i));
    numbers_ = std::move(numbers);
  }
  // Room for the rating first, so that a failure leaves both as they were.
  ratings_.make_room();
  if (numbers_stored()) numbers_.push_back(e.first);
  ratings_.push_back(e.second);
}

void participant_list::append_ratings(const std::int32_t* ratings, std::size_t count) {
  if (!numbers_stored()) {
    ratings_.append(ratings, count);
    return;
  }
  for (std::size_t i = 0; i < count; ++i)
    push_rating(ratings[i]);
}

void participant_list::clear() noexcept {
  // first_number_ stays, so push_rating on the cleared list numbers from it again.
  ratings_.clear();
  numbers_.clear();
}

bool operator==(const participant_list& a, const participant_list& b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace runner_up
