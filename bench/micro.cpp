// Google Benchmark micro-benchmarks: the reader by number length and sign mix,
// for each kernel, and tree::winner. Each checks its result before it times.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "input/reader.h"
#include "kernels/avx2.h"
#include "kernels/avx512.h"
#include "kernels/generic/block_scan.h"
#include "kernels/scalar.h"
#include "kernels/sse41.h"
#include "storage/bracket.h"

namespace {

using namespace runner_up;

// BM_read casts its second argument to this type, so the order here has to match the 0, 1 and 2
// that reader_args passes.
enum class signs { positive, negative, mixed };

struct sample {
  std::string text;
  std::int64_t count = 0;
  std::int64_t sum = 0;
};

// Numbers of exactly `digits` digits (1 to 10, within int32), one per line;
// for 0 digits, over the whole int32 range, most of them of nine or ten
// digits and some shorter, as the int32 inputs of bench/run.py have them.
sample make_sample(int digits, signs mix) {
  // The seed comes from the two arguments alone, so a rerun reads the same text: 4 digits with
  // mixed signs give 4 * 31 + 2 = 126. As mix stays below 31, no two pairs share a seed.
  std::mt19937_64 rng(static_cast<std::uint64_t>(digits) * 31 + static_cast<std::uint64_t>(mix));
  std::int64_t low = 1;
  for (int i = 1; i < digits; ++i)
    low *= 10;
  // Four digits give 1000 to 9999. Ten digits start at 1000000000 and must stop at INT32_MAX,
  // since a larger number would be rejected as out of range.
  const std::int64_t high = digits == 10 || digits == 0 ? 2147483647 : low * 10 - 1;
  std::uniform_int_distribution<std::int64_t> magnitude(digits <= 1 ? 0 : low, high);
  sample s;
  // Stops at the first number that reaches 8 MiB, so short numbers make for more values: count
  // differs between samples, and the readers have to be given it.
  for (; s.text.size() < (std::size_t{8} << 20); ++s.count) {
    const bool negative = mix == signs::negative || (mix == signs::mixed && (rng() & 1) != 0);
    const std::int64_t v = negative ? -magnitude(rng) : magnitude(rng);
    s.text += std::to_string(v);
    s.text += '\n';
    s.sum += v;
  }
  return s;
}

template <class Kernel>
std::int64_t read_sum(const sample& s) {
  // A fresh source and reader for each call make every timed iteration start again at the first
  // number.
  memory_source source(s.text);
  reader in(source);
  // At two bytes or more a line there are about 2^22 values at most, each below 2^31 in magnitude,
  // so 64 bits hold the sum where 32 would overflow.
  std::int64_t sum = 0;
  auto sink = [&sum](std::int32_t value) { sum += value; };
  if (block_scan::read_many<Kernel>(in, s.count, sink) != token_status::ok) std::abort();
  return sum;
}

#ifdef RUNNER_UP_X86_64_KERNELS
[[gnu::target("sse4.1")]] std::int64_t read_sum_sse41(const sample& s) {
  return read_sum<sse41_kernel>(s);
}
[[gnu::target(RUNNER_UP_AVX2_TARGET), gnu::flatten]] std::int64_t read_sum_avx2(const sample& s) {
  return read_sum<avx2_kernel>(s);
}
[[gnu::target(RUNNER_UP_AVX512_TARGET), gnu::flatten]] std::int64_t read_sum_avx512(
    const sample& s) {
  return read_sum<avx512_kernel>(s);
}
#endif

// The standard library's yardstick: std::from_chars after the same
// whitespace skipping, straight from the text (no buffer to copy into).
std::int64_t read_sum_from_chars(const sample& s) {
  const char* p = s.text.data();
  const char* const end = p + s.text.size();
  std::int64_t sum = 0;
  for (std::int64_t i = 0; i < s.count; ++i) {
    while (p != end && is_space(static_cast<unsigned char>(*p)))
      ++p;
    // std::from_chars takes a minus but no plus, so a plus is stepped over: "+5" is read as 5. In
    // "+-5" it stays, and the conversion fails instead of giving -5.
    if (p != end && *p == '+' && end - p > 1 && *(p + 1) != '-') ++p;
    std::int32_t value = 0;
    const auto [next, ec] = std::from_chars(p, end, value);
    if (ec != std::errc{}) std::abort();
    sum += value;
    p = next;
  }
  return sum;
}

template <std::int64_t (*Read)(const sample&)>
void BM_read(benchmark::State& state) {
  const sample s =
      make_sample(static_cast<int>(state.range(0)), static_cast<signs>(state.range(1)));
  if (Read(s) != s.sum) {
    state.SkipWithError("wrong sum");
    return;
  }
  // The sum is not used here; without DoNotOptimize the compiler could drop the reading.
  for (auto _ : state)
    benchmark::DoNotOptimize(Read(s));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(s.text.size()));
  // The rate is inverted into seconds per value: 10^9 values in 2 s give 2e-9, that is 2 ns.
  state.counters["ns/value"] =
      benchmark::Counter(static_cast<double>(state.iterations() * s.count),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void reader_args(benchmark::internal::Benchmark* b) {
  for (const int digits : {1, 4, 7, 10, 0}) {
    for (const int mix : {0, 1, 2})
      b->Args({digits, mix});
  }
  b->ArgNames({"digits(0:any)", "signs(+,-,mixed)"});
}

BENCHMARK(BM_read<read_sum_from_chars>)->Name("read/from_chars")->Apply(reader_args);
BENCHMARK(BM_read<read_sum<scalar_kernel>>)->Name("read/scalar")->Apply(reader_args);
#ifdef RUNNER_UP_X86_64_KERNELS
BENCHMARK(BM_read<read_sum_sse41>)->Name("read/sse4.1")->Apply(reader_args);
// Registered only where the processor has them.
const bool avx2_registered =
    avx2_kernel::supported() &&
    benchmark::RegisterBenchmark("read/avx2", BM_read<read_sum_avx2>)->Apply(reader_args);
// The initializer runs before main, and && ends it at supported() on a processor that lacks the
// kernel.
const bool avx512_registered =
    avx512_kernel::supported() &&
    benchmark::RegisterBenchmark("read/avx512", BM_read<read_sum_avx512>)->Apply(reader_args);
#endif

void BM_winner(benchmark::State& state) {
  std::mt19937 rng(5);
  participant_list list;
  const std::int32_t m = static_cast<std::int32_t>(state.range(0));
  entry best{0, INT32_MIN};
  for (std::int32_t i = 1; i <= m; ++i) {
    const entry e{i, static_cast<std::int32_t>(rng())};
    list.push_back(e);
    // With >= a tie goes to the later entry: ratings 7, 9, 9, 2 give number 3. It also lets a
    // first rating of INT32_MIN replace the placeholder numbered 0.
    if (e.second >= best.second) best = e;
  }
  // Built once, outside the loop, so that only winner() is timed.
  const bracket players(std::move(list));
  if (players.winner() != best) {
    state.SkipWithError("wrong champion");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(players.winner());
  state.counters["ns/participant"] =
      benchmark::Counter(static_cast<double>(state.iterations() * m),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Two powers of two, then 1060921 participants, which is none.
BENCHMARK(BM_winner)->Arg(1 << 10)->Arg(1 << 20)->Arg((1 << 20) + 12345);

}  // namespace

BENCHMARK_MAIN();
