// The participants of a bracket, in bracket order, stored compactly: what a
// bracket holds and takes over. Internal: callers see only runner_up::tree.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace runner_up {

class list_appender;

// Memory that ran out while ratings were read or stored: std::bad_alloc, with
// how many ratings that had been read the list did not store (of a batch it
// stored only in part, the rest; the read loop adds those it still held).
class ratings_not_stored : public std::bad_alloc {
 public:
  explicit ratings_not_stored(std::size_t count) noexcept : count_(count) {}
  [[nodiscard]] std::size_t count() const noexcept { return count_; }

 private:
  std::size_t count_;
};

// A participant: first its number, then its rating (runner_up::tree's entry).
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

  // Gives the memory back.
  void clear() noexcept;
  // Empties the store but keeps its full segments for the values appended
  // next, whose pages are then touched already; clear() gives them back.
  void recycle() noexcept;

 private:
  friend class participant_list;
  // Room for `count` values written in place after the last one, in a segment
  // of four bytes a value that has that room; else nullptr.
  [[nodiscard]] std::int32_t* room_in_place(std::size_t count) const noexcept {
    if (capacity_ - size_ < count || segments_.back().width != 4) return nullptr;
    return static_cast<std::int32_t*>(segments_.back().data) + size_ % segment_size;
  }
  // The values written to room_in_place(count), count or fewer, are stored.
  void appended_in_place(std::size_t count) noexcept { size_ += count; }
  // Appends values[0 .. count) where the last segment has the room and the
  // width for them, and sets `highest` to the highest of them: inline, so
  // that the block reader narrows them in instructions of its own kernel.
  // The values are narrowed into the room as their width is found, in one
  // pass; where they turn out too wide for it, nothing counts as stored,
  // and false returns, as it does (with `highest` unset) where the segment
  // has no room: append() must grow the list first.
  bool append_in_room(const std::int32_t* values, std::size_t count,
                      std::int32_t& highest) noexcept {
    if (count == 0 || capacity_ - size_ < count) return false;
    const segment& last = segments_.back();
    void* const at = static_cast<char*>(last.data) + (size_ % segment_size) * last.width;
    std::uint32_t bits = 0;
    switch (last.width) {
      case 1:
        bits = narrow(static_cast<std::int8_t*>(at), values, count, highest);
        break;
      case 2:
        bits = narrow(static_cast<std::int16_t*>(at), values, count, highest);
        break;
      default:
        bits = narrow(static_cast<std::int32_t*>(at), values, count, highest);
        break;
    }
    if (width_for(bits) > last.width) return false;
    size_ += count;
    return true;
  }
  // Copies values narrowed, with their highest; returns their magnitude_bits or-ed.
  template <class To>
  static std::uint32_t narrow(To* to, const std::int32_t* from, std::size_t count,
                              std::int32_t& highest) noexcept {
    std::uint32_t bits = 0;
    std::int32_t best = std::numeric_limits<std::int32_t>::min();
    for (std::size_t i = 0; i < count; ++i) {
      bits |= magnitude_bits(from[i]);
      best = std::max(best, from[i]);
      to[i] = static_cast<To>(from[i]);
    }
    highest = best;
    return bits;
  }

  struct segment {
    void* data;
    unsigned width;
  };
  // Converts values[0 .. count) into the last segment, from offset `at` on.
  void store(std::size_t at, const std::int32_t* values, std::size_t count) noexcept;

  void append_from(const int32_segments& other);
  // Room for one more value of `width` bytes: the last segment widened, a
  // larger first segment while it is short of the full size, or one more
  // full segment, a kept one where one is wide enough. Each keeps the list
  // as it was if it fails.
  void grow(unsigned width);
  // Appends a kept full segment of `width` bytes or wider; false if none is.
  bool reuse_spare(unsigned width);
  // Gives back each segment's memory and empties the vector.
  static void release_all(std::vector<segment>& segments) noexcept;

  std::vector<segment> segments_;
  std::vector<segment> spare_;  // full segments kept by recycle(), not in use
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
  participant_list(const participant_list&) = default;
  participant_list(participant_list&&) noexcept = default;
  // All or nothing: a copy that fails part way leaves the list as it was.
  participant_list& operator=(const participant_list& other) {
    if (this != &other) *this = participant_list(other);
    return *this;
  }
  participant_list& operator=(participant_list&&) noexcept = default;
  ~participant_list() = default;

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
    // Room first, so that a failure leaves the list as it was.
    ratings_.make_room(rating);
    if (numbers_stored()) numbers_.push_back(next_number());
    note(rating, size(), 1);
    ratings_.push_back(rating);
  }
  void append_ratings(const std::int32_t* ratings, std::size_t count) {
    append_ratings(ratings, count, highest_of(ratings, count));
  }

  // The last participant with the highest rating: the champion of a bracket
  // of all of them when their count is a power of two. Noted batch by batch
  // as they are appended, so that finding it reads one batch again, not the
  // whole list. The list must not be empty.
  [[nodiscard]] entry champion() const noexcept;

  // Gives the memory back; the list is then empty.
  void clear() noexcept;
  // Empties the list for participants numbered on from first_number, and
  // keeps the memory of its ratings for those appended next: the pages of a
  // large list are touched already, and the memory is held once, not twice.
  void restart(std::int32_t first_number) noexcept;

  friend bool operator==(const participant_list& a, const participant_list& b) noexcept;

  // The ratings a list_appender still held, not stored, when memory ran out
  // while it appended to this list; 0 after clear() and restart().
  [[nodiscard]] std::size_t held_back() const noexcept { return held_back_; }

 private:
  friend class list_appender;

  // The latest batch of appended ratings that holds the highest rating so
  // far: it ends before position `end`, and that rating is in it. A list
  // moved from notes nothing, as an empty one.
  struct highest_batch {
    std::int32_t rating = std::numeric_limits<std::int32_t>::min();
    std::size_t end = 0;

    highest_batch() noexcept = default;
    highest_batch(std::int32_t r, std::size_t e) noexcept : rating(r), end(e) {}
    highest_batch(const highest_batch&) noexcept = default;
    highest_batch(highest_batch&& other) noexcept : rating(other.rating), end(other.end) {
      other.forget();
    }
    highest_batch& operator=(const highest_batch&) noexcept = default;
    highest_batch& operator=(highest_batch&& other) noexcept {
      if (this != &other) {
        *this = std::as_const(other);
        other.forget();
      }
      return *this;
    }
    ~highest_batch() = default;
    void forget() noexcept {
      rating = std::numeric_limits<std::int32_t>::min();
      end = 0;
    }
  };

  // count ratings from position `first` on, the highest of them `highest`,
  // are stored or about to be.
  void note(std::int32_t highest, std::size_t first, std::size_t count) noexcept {
    if (count != 0 && highest >= best_.rating) best_ = {highest, first + count};
  }
  [[nodiscard]] static std::int32_t highest_of(const std::int32_t* ratings,
                                               std::size_t count) noexcept {
    std::int32_t best = std::numeric_limits<std::int32_t>::min();
    for (std::size_t i = 0; i < count; ++i)
      best = std::max(best, ratings[i]);
    return best;
  }

  // append_ratings for ratings whose highest is known: the block reader finds
  // it in instructions of its own kernel.
  void append_ratings(const std::int32_t* ratings, std::size_t count, std::int32_t highest);

  // Where a batch of up to `count` ratings may be parsed in place, at the end
  // of the list, so that they need no copy: in a segment of four bytes a value
  // with that room, while the numbers run on. Else nullptr, and the batch goes
  // through append_ratings.
  [[nodiscard]] std::int32_t* room_in_place(std::size_t count) const noexcept {
    return numbers_stored() ? nullptr : ratings_.room_in_place(count);
  }
  // Appends a batch of ratings; what the common case needs is inline (see
  // int32_segments::append_in_room).
  void append_batch(const std::int32_t* ratings, std::size_t count) {
    const std::size_t first = size();
    std::int32_t highest = 0;
    if (!numbers_stored() && ratings_.append_in_room(ratings, count, highest)) {
      note(highest, first, count);
      return;
    }
    append_ratings(ratings, count);
  }

  // The first count values at room_in_place() are appended.
  void appended_in_place(const std::int32_t* ratings, std::size_t count) noexcept {
    note(highest_of(ratings, count), size(), count);
    ratings_.appended_in_place(count);
  }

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
  highest_batch best_;
  std::size_t held_back_ = 0;
};

}  // namespace runner_up
