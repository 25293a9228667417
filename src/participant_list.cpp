#include "participant_list.h"

#include <algorithm>

namespace runner_up {

participant_list::participant_list(const participant_list& other) {
  segments_.reserve(other.segments_.size());
  for (std::size_t done = 0; done < other.size_;) {
    add_segment();
    const std::span<const entry> part = other.run(done, other.size_);
    std::uninitialized_copy(part.begin(), part.end(), segments_.back().get());
    done += part.size();
    size_ = done;
  }
}

participant_list::participant_list(participant_list&& other) noexcept
    : segments_(std::move(other.segments_)), size_(std::exchange(other.size_, 0)) {
  other.segments_.clear();
}

participant_list& participant_list::operator=(const participant_list& other) {
  if (this != &other) *this = participant_list(other);
  return *this;
}

participant_list& participant_list::operator=(participant_list&& other) noexcept {
  if (this != &other) {
    segments_ = std::move(other.segments_);
    size_ = std::exchange(other.size_, 0);
    other.segments_.clear();
  }
  return *this;
}

void participant_list::add_segment() {
  segment added(static_cast<entry*>(::operator new(segment_bytes, segment_alignment)));
  segments_.push_back(std::move(added));  // on failure, `added` still frees it
}

bool operator==(const participant_list& a, const participant_list& b) noexcept {
  if (a.size_ != b.size_) return false;
  for (std::size_t done = 0; done < a.size_;) {
    const std::span<const entry> part = a.run(done, a.size_);
    if (!std::equal(part.begin(), part.end(), b.run(done, b.size_).begin())) return false;
    done += part.size();
  }
  return true;
}

}  // namespace runner_up
