// Handing values to a sink: the block reader and the runs of short numbers
// both collect values and give them on together.
#pragma once

#include <cstddef>
#include <cstdint>

namespace runner_up {

// How many values go to a sink at once: the single ratings that
// list_appender holds back, the values of whole blocks that the block reader
// collects, and those of the runs of short numbers.
inline constexpr std::size_t append_batch = 256;

// A sink may take a batch at once, through a call that need not be inlined;
// otherwise it gets the values one by one.
template <class Sink>
[[gnu::always_inline]] inline void push_batch(Sink& sink, const std::int32_t* values, int count) {
  if constexpr (requires { sink.many(values, count); }) {
    sink.many(values, count);
  } else {
    for (int i = 0; i < count; ++i)
      sink(values[i]);
  }
}

}  // namespace runner_up
