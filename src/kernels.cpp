#include "kernels.h"

#include <array>

#include "block_scan.h"
#include "simd.h"

namespace runner_up {

namespace {

// Appends ratings to a list, numbering them on from its last participant.
// Single ratings are held back and appended in batches: a batch decides the
// width it is stored in at once, where one rating at a time would pay for
// that decision each time.
class list_appender {
 public:
  explicit list_appender(participant_list& list) noexcept : list_(list) {}

  [[gnu::always_inline]] void operator()(std::int32_t rating) {
    held_[count_++] = rating;
    if (count_ == batch) flush();
  }
  void many(const std::int32_t* ratings, int count) {
    flush();
    list_.append_ratings(ratings, static_cast<std::size_t>(count));
  }
  void flush() {
    list_.append_ratings(held_.data(), count_);
    count_ = 0;
  }

 private:
  static constexpr std::size_t batch = 256;
  participant_list& list_;
  std::array<std::int32_t, batch> held_;
  std::size_t count_ = 0;
};

template <kernel_pieces Kernel>
[[gnu::always_inline]] inline token_status read_half_with(reader& in, participant_list& list,
                                                          std::int64_t count) {
  list_appender append(list);
  const token_status status = block_scan::read_many<Kernel>(in, count, append);
  append.flush();
  return status;
}

// Each compiled for its kernel's instruction set as a whole, so that the
// kernel, the block reader and the list inline into one loop.
token_status read_half_scalar(reader& in, participant_list& list, std::int64_t count) {
  return read_half_with<scalar_kernel>(in, list, count);
}

#ifdef RUNNER_UP_X86_64_KERNELS
[[gnu::target("sse4.1")]] token_status read_half_sse41(reader& in, participant_list& list,
                                                       std::int64_t count) {
  return read_half_with<sse41_kernel>(in, list, count);
}

[[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::flatten]] token_status read_half_avx2(
    reader& in, participant_list& list, std::int64_t count) {
  return read_half_with<avx2_kernel>(in, list, count);
}

[[gnu::target(RUNNER_UP_AVX512_TARGET), gnu::flatten]] token_status read_half_avx512(
    reader& in, participant_list& list, std::int64_t count) {
  return read_half_with<avx512_kernel>(in, list, count);
}
#endif

template <kernel_pieces Kernel>
constexpr kernel_entry entry_of(kernel kind, decltype(kernel_entry::read_half) read_half) {
  kernel_entry entry{kind,    Kernel::name, Kernel::supported, read_half, Kernel::parse,
                     nullptr, nullptr};
  if constexpr (Kernel::blocks) {
    entry.spaces = Kernel::spaces;
    if constexpr (Kernel::whole_blocks) entry.parse_block = Kernel::parse_block;
  }
  return entry;
}

constexpr std::array table = {
    entry_of<scalar_kernel>(kernel::scalar, read_half_scalar),
#ifdef RUNNER_UP_X86_64_KERNELS
    entry_of<sse41_kernel>(kernel::sse41, read_half_sse41),
    entry_of<avx2_kernel>(kernel::avx2, read_half_avx2),
    entry_of<avx512_kernel>(kernel::avx512, read_half_avx512),
#endif
};

}  // namespace

std::span<const kernel_entry> all_kernels() noexcept {
  return table;
}

kernel_set::kernel_set() noexcept {
  static_assert(table.size() <= capacity);
  for (const kernel_entry& k : table) {
    if (k.supported()) entries_[count_++] = &k;
  }
}

const kernel_entry& kernel_for(kernel k) noexcept {
  for (const kernel_entry& e : table) {
    if (e.kind == k && e.supported()) return e;
  }
  return table[0];
}

kernel best_kernel() noexcept {
  return available_kernels().fastest().kind;
}

}  // namespace runner_up
