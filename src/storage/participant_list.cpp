#include "storage/participant_list.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

namespace runner_up {

namespace {

constexpr std::size_t first_capacity = 1024;

// Raw memory: the lists write every value before they read it, so no page
// is touched twice.
void* allocate(std::size_t capacity, unsigned width) {
  return ::operator new (std::size_t{width} * capacity);
}

// A segment appended to full ones is written from its start, and whole but for
// a list's last: its pages are asked for in one call, which costs less than a
// fault for each. Only a wish: without it (an older system, memory short) the
// pages come one fault at a time.
void* allocate_filled(std::size_t capacity, unsigned width) {
  void* const memory = allocate(capacity, width);
#ifdef MADV_POPULATE_WRITE
  static const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<std::uintptr_t>(memory) + page - 1) & ~(page - 1);
  const auto end =
      (reinterpret_cast<std::uintptr_t>(memory) + std::size_t{width} * capacity) & ~(page - 1);
  if (end > begin)
    (void)::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#endif
  return memory;
}

void release(void* segment) noexcept {
  ::operator delete(segment);
}

template <class To, class From>
void convert(To* to, const From* from, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i)
    to[i] = static_cast<To>(from[i]);  // NOLINT(bugprone-signed-char-misuse): int8 holds numbers
}

// Copies count values of from_width bytes to to_width bytes; every value
// fits the target width.
void copy_values(void* to, unsigned to_width, const void* from, unsigned from_width,
                 std::size_t count) noexcept {
  const auto from_source = [&](const auto* source) {
    switch (to_width) {
      case 1:
        convert(static_cast<std::int8_t*>(to), source, count);
        break;
      case 2:
        convert(static_cast<std::int16_t*>(to), source, count);
        break;
      default:
        convert(static_cast<std::int32_t*>(to), source, count);
        break;
    }
  };
  switch (from_width) {
    case 1:
      from_source(static_cast<const std::int8_t*>(from));
      break;
    case 2:
      from_source(static_cast<const std::int16_t*>(from));
      break;
    default:
      from_source(static_cast<const std::int32_t*>(from));
      break;
  }
}

// The width that holds all of values[0 .. count), in a loop that the compiler
// vectorises.
unsigned widest(const std::int32_t* values, std::size_t count) noexcept {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < count; ++i)
    bits |= int32_segments::magnitude_bits(values[i]);
  return int32_segments::width_for(bits);
}

}  // namespace

int32_segments::int32_segments(const int32_segments& other) {
  append_from(other);
}

int32_segments::int32_segments(int32_segments&& other) noexcept
    : segments_(std::move(other.segments_)),
      spare_(std::move(other.spare_)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {
  other.segments_.clear();
  other.spare_.clear();
}

int32_segments& int32_segments::operator=(const int32_segments& other) {
  if (this != &other) *this = int32_segments(other);
  return *this;
}

int32_segments& int32_segments::operator=(int32_segments&& other) noexcept {
  if (this != &other) {
    clear();
    segments_ = std::move(other.segments_);
    spare_ = std::move(other.spare_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    other.segments_.clear();
    other.spare_.clear();
  }
  return *this;
}

int32_segments::~int32_segments() {
  clear();
}

void int32_segments::store(std::size_t at, const std::int32_t* values, std::size_t count) noexcept {
  const segment& last = segments_.back();
  copy_values(static_cast<char*>(last.data) + at * last.width, last.width, values, 4, count);
}

void int32_segments::append(const std::int32_t* values, std::size_t count) {
  while (count > 0) {
    // The part that goes to one segment, and the width it needs there.
    std::size_t room = capacity_ - size_;
    if (room == 0) room = capacity_ == 0 ? first_capacity : std::min(capacity_, segment_size);
    const std::size_t part = std::min(count, room);
    // Four bytes hold any value: a part that goes on in such a segment needs no look.
    const bool holds_any = size_ < capacity_ && segments_.back().width == 4;
    const unsigned width = holds_any ? 4 : widest(values, part);
    if (size_ == capacity_ || width > segments_.back().width) grow(width);
    store(size_ % segment_size, values, part);
    size_ += part;
    values += part;
    count -= part;
  }
}

// Segment by segment, each as wide and as large as the original.
void int32_segments::append_from(const int32_segments& other) {
  segments_.reserve(other.segments_.size());
  try {
    for (std::size_t k = 0; k < other.segments_.size(); ++k) {
      const segment& s = other.segments_[k];
      const std::size_t capacity = other.segments_.size() == 1 ? other.capacity_ : segment_size;
      const std::size_t used = std::min(segment_size, other.size_ - k * segment_size);
      segments_.push_back({allocate(capacity, s.width), s.width});
      copy_values(segments_.back().data, s.width, s.data, s.width, used);
    }
  } catch (...) {
    clear();
    throw;
  }
  size_ = other.size_;
  capacity_ = other.capacity_;
}

void int32_segments::release_all(std::vector<segment>& segments) noexcept {
  for (const segment& s : segments)
    release(s.data);
  segments.clear();
}

void int32_segments::clear() noexcept {
  release_all(segments_);
  segments_.shrink_to_fit();
  release_all(spare_);
  spare_.shrink_to_fit();
  size_ = 0;
  capacity_ = 0;
}

void int32_segments::recycle() noexcept {
  // A first segment short of the full size is not worth keeping.
  if (capacity_ < segment_size) release_all(segments_);
  if (spare_.empty()) {
    spare_.swap(segments_);
  } else {
    try {
      spare_.insert(spare_.end(), segments_.begin(), segments_.end());
      segments_.clear();
    } catch (const std::bad_alloc&) {
      release_all(segments_);
    }
  }
  size_ = 0;
  capacity_ = 0;
}

bool int32_segments::reuse_spare(unsigned width) {
  // The narrowest that is wide enough: values go in at its width.
  auto best = spare_.end();
  for (auto s = spare_.begin(); s != spare_.end(); ++s) {
    if (s->width >= width && (best == spare_.end() || s->width < best->width)) best = s;
  }
  if (best == spare_.end()) return false;
  segments_.reserve(segments_.size() + 1);
  segments_.push_back(*best);
  spare_.erase(best);
  capacity_ += segment_size;
  return true;
}

void int32_segments::grow(unsigned width) {
  if (size_ < capacity_) {
    // Room, but too narrow: the last segment moves to a wider one.
    segment& last = segments_.back();
    const std::size_t capacity = segments_.size() == 1 ? capacity_ : segment_size;
    void* const wider = allocate(capacity, width);
    copy_values(wider, width, last.data, last.width, size_ - (segments_.size() - 1) * segment_size);
    release(last.data);
    last = {wider, width};
    return;
  }
  if (capacity_ == 0 || capacity_ >= segment_size) {
    if (reuse_spare(width)) return;
    const std::size_t capacity = capacity_ == 0 ? first_capacity : segment_size;
    segments_.reserve(segments_.size() + 1);
    segments_.push_back({allocate_filled(capacity, width), width});
    capacity_ += capacity;
    return;
  }
  // The first segment moves to one twice its size, and as wide as it must be.
  const std::size_t capacity = 2 * capacity_;
  const unsigned larger_width = std::max(width, segments_[0].width);
  void* const larger = allocate(capacity, larger_width);
  copy_values(larger, larger_width, segments_[0].data, segments_[0].width, size_);
  release(segments_[0].data);
  segments_[0] = {larger, larger_width};
  capacity_ = capacity;
}

void participant_list::push_back(const entry& e) {
  if (empty()) {
    first_number_ = e.first;
  } else if (!numbers_stored() && e.first != next_number()) {
    int32_segments numbers;  // built aside: a failure leaves the list as it was
    for (std::size_t i = 0; i < size(); ++i)
      numbers.push_back(number(i));
    numbers_ = std::move(numbers);
  }
  // Room for the rating first, so that a failure leaves both as they were.
  ratings_.make_room(e.second);
  if (numbers_stored()) numbers_.push_back(e.first);
  note(e.second, size(), 1);
  ratings_.push_back(e.second);
}

namespace {

// Rethrows the exception being handled; memory that ran out as
// ratings_not_stored, with the `count` ratings of a batch not stored.
[[noreturn]] void rethrow_not_stored(std::size_t count) {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    throw ratings_not_stored(count);
  }
}

}  // namespace

void participant_list::append_ratings(const std::int32_t* ratings, std::size_t count,
                                      std::int32_t highest) {
  if (!numbers_stored()) {
    const highest_batch before = best_;
    const std::size_t size_before = size();
    note(highest, size_before, count);
    try {
      ratings_.append(ratings, count);
    } catch (...) {
      // Part of the batch may be stored: the note covers only that part.
      best_ = before;
      const std::size_t stored = size() - size_before;
      note(highest_of(ratings, stored), size_before, stored);
      rethrow_not_stored(count - stored);
    }
    return;
  }
  std::size_t i = 0;
  try {
    for (; i < count; ++i)
      push_rating(ratings[i]);
  } catch (...) {
    rethrow_not_stored(count - i);
  }
}

entry participant_list::champion() const noexcept {
  std::size_t i = best_.end - 1;
  while (ratings_[i] != best_.rating)
    --i;
  return (*this)[i];
}

void participant_list::clear() noexcept {
  ratings_.clear();
  numbers_.clear();
  best_.forget();
  held_back_ = 0;
}

void participant_list::restart(std::int32_t first_number) noexcept {
  ratings_.recycle();
  numbers_.clear();
  best_.forget();
  held_back_ = 0;
  first_number_ = first_number;
}

bool operator==(const participant_list& a, const participant_list& b) noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace runner_up
