// The participants of a bracket, in bracket order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace runner_up {

// A participant: first its 1-based number, then its rating.
using entry = std::pair<std::int32_t, std::int32_t>;

// A double-ended queue's uses here, appending at the back and reading by
// position, over segments of a fixed size that never move. Appending copies
// nothing already stored, memory grows one segment at a time (a half of a
// large bracket never needs gigabytes in one piece), and a batch of ratings
// is stored by one plain loop over an array instead of one call per entry.
// Segments of 64 KiB come from the allocator's ordinary heap: a short list
// costs one small allocation (also under the sanitizers, where a large one
// is a system call), and a long one a new segment every 8192 entries.
class participant_list {
 public:
  static constexpr std::size_t segment_size = std::size_t{1} << 13;  // entries: 64 KiB

  participant_list() noexcept = default;
  participant_list(const participant_list& other);
  participant_list(participant_list&& other) noexcept;
  participant_list& operator=(const participant_list& other);
  participant_list& operator=(participant_list&& other) noexcept;
  ~participant_list() = default;

  [[nodiscard]] std::size_t size() const noexcept { return size_; }
  [[nodiscard]] bool empty() const noexcept { return size_ == 0; }

  [[nodiscard]] const entry& operator[](std::size_t i) const noexcept {
    return segments_[i / segment_size][i % segment_size];
  }
  [[nodiscard]] const entry& back() const noexcept { return (*this)[size_ - 1]; }

  // The entries from position `first` on that lie together, up to `last`;
  // never empty when first < last.
  [[nodiscard]] std::span<const entry> run(std::size_t first, std::size_t last) const noexcept {
    const std::size_t offset = first % segment_size;
    const std::size_t length = std::min(last - first, segment_size - offset);
    return {segments_[first / segment_size].get() + offset, length};
  }

  void push_back(const entry& e) {
    std::construct_at(slot(), e);
    ++size_;
  }
  void emplace_back(std::int32_t number, std::int32_t rating) { push_back(entry{number, rating}); }

  // Appends `count` participants numbered first_number, first_number + 1, ..
  // with ratings[0], ratings[1], ..
  void append_numbered(std::int32_t first_number, const std::int32_t* ratings, std::size_t count) {
    while (count > 0) {
      entry* const out = slot();
      const std::size_t room = std::min(count, segment_size - size_ % segment_size);
      for (std::size_t i = 0; i < room; ++i)
        std::construct_at(out + i, first_number + static_cast<std::int32_t>(i), ratings[i]);
      size_ += room;
      first_number += static_cast<std::int32_t>(room);
      ratings += room;
      count -= room;
    }
  }

  friend bool operator==(const participant_list& a, const participant_list& b) noexcept;

 private:
  // Raw storage: an entry is written before it is first read, so a segment
  // is not filled with zeros first (that would touch every page twice). It
  // starts on a cache line, so that no vector store of entries straddles two.
  static constexpr std::align_val_t segment_alignment{64};
  static constexpr std::size_t segment_bytes = segment_size * sizeof(entry);
  struct segment_deleter {
    void operator()(entry* p) const noexcept { ::operator delete(p, segment_alignment); }
  };
  using segment = std::unique_ptr<entry[], segment_deleter>;

  // Where the next entry goes; adds a segment when the last one is full.
  entry* slot() {
    if (size_ == segments_.size() * segment_size) add_segment();
    return segments_.back().get() + size_ % segment_size;
  }
  void add_segment();

  std::vector<segment> segments_;
  std::size_t size_ = 0;
};

}  // namespace runner_up
