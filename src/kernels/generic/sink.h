// Handing values to a sink: the block reader and the runs of short numbers
// both collect values and give them on together.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

namespace runner_up {

// How many values go to a sink at once: the single ratings that
// list_appender holds back, the values of whole blocks that the block reader
// collects, and those of the runs of short numbers.
inline constexpr std::size_t append_batch = 256;

// A sink's optional hooks, claimed by flags as a kernel's are (kernel.h): a
// flag left out counts as false, and a hook present but not claimed fails
// sink_pieces, so that a sink cannot lose its fast way to a misspelt name.
template <class S>
concept many_hook = requires(S& sink, const std::int32_t* values, int count) {
  sink.many(values, count);
};
// A caller's batch of values not yet handed over when memory ran out.
template <class S>
concept set_aside_hook = requires(S& sink, std::size_t count) {
  sink.set_aside(count);
};
// Room for the block reader to parse a batch into, and the count of what it
// parsed there: one hook, as either alone would lose values.
template <class S>
concept in_place_hook = requires(S& sink, std::size_t reach, const std::int32_t* values,
                                 int count) {
  { sink.room_in_place(reach) } -> std::same_as<std::int32_t*>;
  sink.appended_in_place(values, count);
};

// A flag's value, false where the sink has none.
template <class S>
concept claims_many = S::with_many;
template <class S>
concept claims_set_aside = S::with_set_aside;
template <class S>
concept claims_in_place = S::with_in_place;

template <class S>
concept takes_many = claims_many<S> && many_hook<S>;
template <class S>
concept sets_aside = claims_set_aside<S> && set_aside_hook<S>;
template <class S>
concept parses_in_place = claims_in_place<S> && in_place_hook<S>;

template <class S>
concept many_claimed = (claims_many<S> == many_hook<S>);
template <class S>
concept set_aside_claimed = (claims_set_aside<S> == set_aside_hook<S>);
template <class S>
concept in_place_claimed = (claims_in_place<S> == in_place_hook<S>);
template <class S>
concept sink_pieces = many_claimed<S> && set_aside_claimed<S> && in_place_claimed<S>;

// A sink may take a batch at once, through a call that need not be inlined;
// otherwise it gets the values one by one.
template <class Sink>
[[gnu::always_inline]] inline void push_batch(Sink& sink, const std::int32_t* values, int count) {
  static_assert(sink_pieces<Sink>);
  if constexpr (takes_many<Sink>) {
    sink.many(values, count);
  } else {
    for (int i = 0; i < count; ++i)
      sink(values[i]);
  }
}

}  // namespace runner_up
