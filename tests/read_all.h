// The reference reading for tests: the reader's next() until it fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chunked_source.h"
#include "input/reader.h"

namespace runner_up::testing {

struct read_all_result {
  std::vector<std::int32_t> values;
  token_status last;
  std::string quote;  // of the offending text, when last is an error
};

inline read_all_result read_all_from(byte_source& source,
                                     std::size_t capacity = reader::default_capacity) {
  reader in(source, capacity);
  read_all_result result;
  std::int32_t value = 0;
  while ((result.last = in.next(value)) == token_status::ok)
    result.values.push_back(value);
  if (result.last != token_status::end_of_input) result.quote = in.quote();
  return result;
}

inline read_all_result read_all(std::string_view input,
                                std::size_t capacity = reader::default_capacity,
                                std::size_t chunk = SIZE_MAX) {
  chunked_source source(input, chunk);
  return read_all_from(source, capacity);
}

}  // namespace runner_up::testing
