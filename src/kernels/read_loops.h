// The kernels' read loops, one for each instruction set, each compiled for
// its target in the kernel's own source; the registry's table names them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>

namespace runner_up {

class participant_list;
class reader;
enum class token_status;

// What a read loop throws when memory runs out: the ratings it had read and
// not yet stored in the list, which hold them no longer.
class out_of_memory_reading : public std::bad_alloc {
 public:
  explicit out_of_memory_reading(std::size_t unstored) noexcept : unstored_(unstored) {}
  [[nodiscard]] std::size_t unstored() const noexcept { return unstored_; }

 private:
  std::size_t unstored_;
};

// Each appends up to `count` participants to the list, numbered on from its
// last, and stops at the first rating that fails, returning its status; when
// memory runs out, it throws out_of_memory_reading.
token_status read_half_scalar(reader& in, participant_list& list, std::int64_t count);
token_status read_half_sse41(reader& in, participant_list& list, std::int64_t count);
token_status read_half_avx2(reader& in, participant_list& list, std::int64_t count);
token_status read_half_avx512(reader& in, participant_list& list, std::int64_t count);

}  // namespace runner_up
