// The participants of a bracket, in bracket order: what a runner_up::tree
// holds and takes over, and the (number, rating) entry it answers with.
// Part of the runner_up library; <runner_up/tree.h> includes it.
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
// segments hold 2^19 values. Each segment stores its values in the narrowest of
// 1, 2 or 4 bytes that holds all of them: one-digit ratings take a quarter of
// the memory (and of the page faults), ratings of four digits half.
class int32_segments {
 public:
  static constexpr std::size_t segment_size = std::size_t{1} << 19;  // values

  // Values that lie together in one segment, all of one width.
  class piece {
   public:
    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    // Calls f with the values as a span of int8, int16 or int32.
    template <class F>
    decltype(auto) visit(F&& f) const {
      switch (width_) {
        case 1:
          return f(std::span(static_cast<const std::int8_t*>(data_), size_));
        case 2:
          return f(std::span(static_cast<const std::int16_t*>(data_), size_));
        default:
          return f(std::span(static_cast<const std::int32_t*>(data_), size_));
      }
    }

   private:
    friend class int32_segments;
    piece(const void* data, std::size_t size, unsigned width) noexcept
        : data_(data), size_(size), width_(width) {}
    const void* data_;
    std::size_t size_;
    unsigned width_;
  };

  int32_segments() noexcept = default;
  int32_segments(const int32_segments& other);
  int32_segments(int32_segments&& other) noexcept;
  int32_segments& operator=(const int32_segments& other);
  int32_segments& operator=(int32_segments&& other) noexcept;
  ~int32_segments();

  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] std::int32_t operator[](std::size_t i) const noexcept {
    return run(i, i + 1).visit([](auto value) -> std::int32_t { return value[0]; });
  }

  // The values from position `first` on that lie together, up to `last`;
  // never empty when first < last.
  [[nodiscard]] piece run(std::size_t first, std::size_t last) const noexcept {
    const segment& s = segments_[first / segment_size];
    const std::size_t offset = first % segment_size;
    const std::size_t length = std::min(last - first, segment_size - offset);
    return {static_cast<const char*>(s.data) + offset * s.width, length, s.width};
  }

  // The bits of v above its sign (of its complement, if v is negative). Or-ed
  // over many values, they give the width that holds them all: 1, 2 or 4 bytes.
  [[nodiscard]] static std::uint32_t magnitude_bits(std::int32_t v) noexcept {
    return static_cast<std::uint32_t>(v ^ (v >> 31));
  }
  [[nodiscard]] static unsigned width_for(std::uint32_t bits) noexcept {
    return bits < 0x80U ? 1 : bits < 0x8000U ? 2 : 4;
  }

  // Makes sure that push_back(value) cannot fail.
  void make_room(std::int32_t value) {
    const unsigned width = width_for(magnitude_bits(value));
    if (size_ == capacity_ || width > segments_.back().width) grow(width);
  }
  void push_back(std::int32_t value) {
    make_room(value);
    store(size_ % segment_size, &value, 1);
    ++size_;
  }

  // Appends values[0 .. count), one converting copy per segment.
  void append(const std::int32_t* values, std::size_t count);

  void clear() noexcept;

 private:
  struct segment {
    void* data;
    unsigned width;
  };
  // Converts values[0 .. count) into the last segment, from offset `at` on.
  void store(std::size_t at, const std::int32_t* values, std::size_t count) noexcept;

  void append_from(const int32_segments& other);
  // Room for one more value of `width` bytes: the last segment widened, a
  // larger first segment while it is short of the full size, or one more
  // full segment. Each keeps the list as it was if it fails.
  void grow(unsigned width);

  std::vector<segment> segments_;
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
      ratings_.make_room(rating);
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
