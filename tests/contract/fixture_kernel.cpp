// A kernel and a sink that the contract (kernels/kernel.h, generic/sink.h)
// must take or refuse, one fault at a time: contract_test.cmake compiles this
// once with each FAULT and expects all but FAULT=none to fail.
#include <cstdint>
#include <string_view>

#include "input/parse.h"
#include "kernels/generic/read_half.h"
#include "kernels/generic/short_runs.h"
#include "kernels/generic/sink.h"
#include "kernels/kernel.h"

#define FAULT_none 0
#define FAULT_misspelt_hook 1
#define FAULT_unclaimed_hook 2
#define FAULT_spaced_without_whole_blocks 3
#define FAULT_unclaimed_sink_hook 4
#define FAULT_IS(name) (FAULT == FAULT_##name)

namespace runner_up {

struct fixture_kernel {
  static constexpr std::string_view name = "fixture";
  static constexpr bool blocks = false;
  static constexpr bool with_read_runs = !FAULT_IS(unclaimed_hook);
  static constexpr bool with_read_padded = false;
  static constexpr bool with_parse_padded = false;
  static constexpr bool with_parse_spaced_block = FAULT_IS(spaced_without_whole_blocks);
  [[nodiscard]] static const char* parse(const char* first, const char* last,
                                         std::int32_t& value) noexcept {
    return parse_short_int32(first, last, value);
  }
  template <class Sink>
#if FAULT_IS(misspelt_hook)
  static std::int64_t read_run(char*& pos, const char* end, std::int64_t& count, Sink& sink) {
#else
  static std::int64_t read_runs(char*& pos, const char* end, std::int64_t& count, Sink& sink) {
#endif
    return read_short_runs<between_runs::every_number>(pos, end, count, sink);
  }
#if FAULT_IS(spaced_without_whole_blocks)
  static block_numbers parse_spaced_block(const char*, std::uint64_t, std::int32_t*) noexcept {
    return not_plain;
  }
  template <class F>
  static bool out_of_line(const F& f) {
    return f();
  }
#endif
  [[nodiscard]] static bool supported() noexcept {
    return true;
  }
};
static_assert(kernel_pieces<fixture_kernel>);

// All the way through the shared read loop, which asks the contract.
token_status read_half_fixture(reader& in, participant_list& list, std::int64_t count) {
  return read_half_with<fixture_kernel>(in, list, count);
}

struct fixture_sink {
#if !FAULT_IS(unclaimed_sink_hook)
  static constexpr bool with_many = true;
#endif
  void operator()(std::int32_t) {}
  void many(const std::int32_t*, int) {}
};
static_assert(sink_pieces<fixture_sink>);

}  // namespace runner_up
