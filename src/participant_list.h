// The participants of a bracket, in bracket order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace runner_up {

// A participant: first its 1-based number, then its rating.
using entry = std::pair<std::int32_t, std::int32_t>;

// int32 values in segments that never move: appending copies nothing already
// stored, and memory grows a piece at a time (a half of a large bracket never
// needs gigabytes in one piece). The first segment starts small and doubles
// until it has the full size, so a short list costs a small allocation; full
// segments are 2 MiB.
class int32_segments {
 public:
  static constexpr std::size_t segment_size = std::size_t{1} << 19;  // values: 2 MiB

  int32_segments() noexcept = default;
  int32_segments(const int32_segments& other);
  int32_segments(int32_segments&& other) noexcept;
  int32_segments& operator=(const int32_segments& other);
  int32_segments& operator=(int32_segments&& other) noexcept;
  ~int32_segments();

  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] std::int32_t operator[](std::size_t i) const noexcept {
    return segments_[i / segment_size][i % segment_size];
  }

  // The values from position `first` on that lie together, up to `last`;
  // never empty when first < last.
  [[nodiscard]] std::span<const std::int32_t> run(std::size_t first,
                                                  std::size_t last) const noexcept {
    const std::size_t offset = first % segment_size;
    const std::size_t length = std::min(last - first, segment_size - offset);
    return {segments_[first / segment_size] + offset, length};
  }

  // Makes sure that the next push_back cannot fail.
  void make_room() {
    if (size_ == capacity_) grow();
  }
  void push_back(std::int32_t value) {
    make_room();
    segments_.back()[size_ % segment_size] = value;
    ++size_;
  }

  // Appends values[0 .. count), one plain copy per segment.
  void append(const std::int32_t* values, std::size_t count) {
    while (count > 0) {
      make_room();
      const std::size_t room = std::min(count, capacity_ - size_);
      std::copy_n(values, room, segments_.back() + size_ % segment_size);
      size_ += room;
      values += room;
      count -= room;
    }
  }

  void clear() noexcept;

 private:
  void append_from(const int32_segments& other);
  // Room for more: a larger first segment while it is short of the full
  // size, else one more full segment.
  void grow();

  std::vector<std::int32_t*> segments_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;  // of all segments together
};

// A double-ended queue's uses here, appending at the back and reading by
// position. Numbers usually run on by one from the first, as the input's do,
// and then only the ratings are stored: 4 bytes a participant. A list whose
// numbers do not run on stores them as well, at 8 bytes a participant.
class participant_list {
 public:
  participant_list() noexcept = default;
  // An empty list whose first participant will be numbered first_number.
  explicit participant_list(std::int32_t first_number) noexcept : first_number_(first_number) {}

  [[nodiscard]] std::size_t size() const noexcept { return ratings_.size(); }
  [[nodiscard]] bool empty() const noexcept { return size() == 0; }

  [[nodiscard]] entry operator[](std::size_t i) const noexcept { return {number(i), ratings_[i]}; }
  [[nodiscard]] std::int32_t number(std::size_t i) const noexcept {
    return numbers_stored() ? numbers_[i] : wrapping_add(first_number_, i);
  }
  [[nodiscard]] const int32_segments& ratings() const noexcept { return ratings_; }
  // Whether the numbers are stored (they do not run on by one).
  [[nodiscard]] bool numbers_stored() const noexcept { return numbers_.size() != 0; }

  void push_back(const entry& e);

  // Appends participants with the given ratings, numbered on by one from
  // the last participant (or from the list's first number).
  void push_rating(std::int32_t rating) {
    if (numbers_stored()) {
      ratings_.make_room();
      numbers_.push_back(next_number());
    }
    ratings_.push_back(rating);
  }
  void append_ratings(const std::int32_t* ratings, std::size_t count);

  // Gives the memory back; the list is then empty.
  void clear() noexcept;

  friend bool operator==(const participant_list& a, const participant_list& b) noexcept;

 private:
  [[nodiscard]] static std::int32_t wrapping_add(std::int32_t number, std::size_t i) noexcept {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(number) +
                                     static_cast<std::uint32_t>(i));
  }
  [[nodiscard]] std::int32_t next_number() const noexcept {
    return empty() ? first_number_ : wrapping_add(number(size() - 1), 1);
  }

  std::int32_t first_number_ = 1;
  int32_segments ratings_;
  int32_segments numbers_;  // empty while the numbers run on by one
};

}  // namespace runner_up
