// Appending ratings to a participant list in batches.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "kernels/generic/sink.h"
#include "storage/participant_list.h"

namespace runner_up {

// Appends ratings to a list, numbering them on from its last participant.
// Single ratings are held back and appended in batches: a batch decides the
// width it is stored in at once, where one rating at a time would pay for
// that decision each time.
class list_appender {
 public:
  // The hooks it supplies (see sink.h).
  static constexpr bool with_many = true;
  static constexpr bool with_set_aside = true;
  static constexpr bool with_in_place = true;

  explicit list_appender(participant_list& list) noexcept : list_(list) {}
  list_appender(const list_appender&) = delete;
  list_appender& operator=(const list_appender&) = delete;
  // Left by an exception, it tells the list how many ratings it still held
  // back (or a caller set aside), which were read: memory that runs out
  // counts them. An append that fails counts its own batch.
  ~list_appender() {
    if (count_ + aside_ != 0) list_.held_back_ = count_ + aside_;
  }

  [[gnu::always_inline]] void operator()(std::int32_t rating) {
    held_[count_++] = rating;
    if (count_ == append_batch) flush();
  }
  // A flush that fails here counts the ratings held back, not the batch: as
  // if it had failed before the batch was read, which it could have.
  void many(const std::int32_t* ratings, int count) {
    flush();
    list_.append_batch(ratings, static_cast<std::size_t>(count));
  }
  void flush() {
    if (count_ == 0) return;
    const std::size_t count = count_;
    count_ = 0;  // an append that fails counts them itself (ratings_not_stored)
    list_.append_batch(held_.data(), count);
  }

  // A caller's batch of `count` values not yet handed over, when reading the
  // next value ran out of memory.
  void set_aside(std::size_t count) noexcept { aside_ = count; }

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
  participant_list& list_;
  std::array<std::int32_t, append_batch> held_;
  std::size_t count_ = 0;
  std::size_t aside_ = 0;
};
static_assert(sink_pieces<list_appender>);

}  // namespace runner_up
