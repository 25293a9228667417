// Handing values to a sink: the block reader and the runs of short numbers
// both collect values and give them on together.
#pragma once

#include <cstdint>

namespace runner_up {

// A sink may take a batch at once, through a call that need not be inlined;
// otherwise it gets the values one by one.
template <class Sink>
[[gnu::always_inline]] inline void hand_over_many(Sink& sink, const std::int32_t* values,
                                                  int count) {
  if constexpr (requires { sink.many(values, count); }) {
    sink.many(values, count);
  } else {
    for (int i = 0; i < count; ++i)
      sink(values[i]);
  }
}

}  // namespace runner_up
