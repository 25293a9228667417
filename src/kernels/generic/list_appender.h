// Appending ratings to a participant list in batches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>

#include "kernels/generic/sink.h"
#include "participant_list.h"

namespace runner_up {

// Appends ratings to a list, numbering them on from its last participant.
// Single ratings are held back and appended in batches: a batch decides the
// width it is stored in at once, where one rating at a time would pay for
// that decision each time.
class list_appender {
 public:
  explicit list_appender(participant_list& list) noexcept : list_(list) {}

  [[gnu::always_inline]] void operator()(std::int32_t rating) {
    held_[count_++] = rating;
    if (count_ == append_batch) flush();
  }
  void many(const std::int32_t* ratings, int count) {
    const std::size_t first = list_.size();
    const std::size_t handed = count_ + static_cast<std::size_t>(count);
    try {
      if (count_ != 0) {
        list_.append_batch(held_.data(), count_);
        count_ = 0;
      }
      list_.append_batch(ratings, static_cast<std::size_t>(count));
    } catch (const std::bad_alloc&) {
      failed(handed, first);
      throw;
    }
  }
  void flush() {
    if (count_ == 0) return;
    const std::size_t first = list_.size();
    try {
      list_.append_batch(held_.data(), count_);
    } catch (const std::bad_alloc&) {
      failed(count_, first);
      throw;
    }
    count_ = 0;
  }

  // A caller's batch of `count` values not yet handed over, when reading the
  // next value ran out of memory.
  void set_aside(std::size_t count) noexcept { aside_ = count; }
  // Once reading has stopped at running out of memory: the ratings handed
  // over or set aside and not in the list. Found where the batches are, so
  // that the read loop counts nothing.
  [[nodiscard]] std::size_t unstored() const noexcept {
    return failed_ ? unstored_ : count_ + aside_;
  }

  // Where the block reader may parse a batch of up to `count` values in
  // place, after the ratings held back; nullptr where the list has no such
  // room (see participant_list::room_in_place).
  [[nodiscard]] std::int32_t* room_in_place(std::size_t count) {
    flush();
    return list_.room_in_place(count);
  }
  // The first count values parsed to room_in_place() are appended.
  void appended_in_place(const std::int32_t* values, int count) noexcept {
    list_.appended_in_place(values, static_cast<std::size_t>(count));
  }

 private:
  // An append of `handed` ratings failed, the list `first` long before it:
  // the ratings it stored before it failed are in the list's size.
  void failed(std::size_t handed, std::size_t first) noexcept {
    failed_ = true;
    unstored_ = handed - (list_.size() - first);
  }

  participant_list& list_;
  std::array<std::int32_t, append_batch> held_;
  std::size_t count_ = 0;
  std::size_t aside_ = 0;
  bool failed_ = false;
  std::size_t unstored_ = 0;
};

}  // namespace runner_up
