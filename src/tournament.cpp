#include "tournament.h"

#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "simd.h"
#include "tree.h"

namespace runner_up {

namespace {

verdict failure(std::string message) {
  return {0, std::move(message)};
}

std::string rating_error(reader& in, token_status status, std::int32_t number, std::int32_t total) {
  std::string where = "participant " + std::to_string(number) + ": the rating ";
  switch (status) {
    case token_status::end_of_input:
      return where + "is missing (the input ends after " + std::to_string(number - 1) + " of " +
             std::to_string(total) + " ratings)";
    case token_status::not_a_number:
      return where + "is not a number: " + in.quote();
    case token_status::out_of_range:
      return where + "is out of range (-2147483648 to 2147483647): " + in.quote();
    case token_status::ok:
      break;
  }
  return where + "could not be read";
}

// Appends participants to a list, numbering them on from where it started.
class appender {
 public:
  appender(participant_list& list, std::int32_t number) : list_(list), number_(number) {}

  [[gnu::always_inline]] void operator()(std::int32_t rating) {
    list_.emplace_back(++number_, rating);
  }

  void many(const std::int32_t* ratings, int count) {
    list_.append_numbered(number_ + 1, ratings, static_cast<std::size_t>(count));
    number_ += count;
  }

  [[nodiscard]] std::int32_t number() const { return number_; }

 private:
  participant_list& list_;
  std::int32_t number_;
};

// Appends the ratings of participants first_number + 1 .. first_number + count.
template <class Kernel>
[[gnu::always_inline]] inline std::optional<std::string> read_half_with(reader& in,
                                                                        participant_list& list,
                                                                        std::int32_t first_number,
                                                                        std::int32_t count,
                                                                        std::int32_t total) {
  appender append(list, first_number);
  const token_status status = in.read_many<Kernel>(count, append);
  if (status != token_status::ok) return rating_error(in, status, append.number() + 1, total);
  return std::nullopt;
}

using half_reader = std::optional<std::string> (*)(reader&, participant_list&, std::int32_t,
                                                   std::int32_t, std::int32_t);

std::optional<std::string> read_half_scalar(reader& in, participant_list& list,
                                            std::int32_t first_number, std::int32_t count,
                                            std::int32_t total) {
  return read_half_with<scalar_kernel>(in, list, first_number, count, total);
}

#ifdef RUNNER_UP_HAVE_SSE41
// Compiled for SSE4.1 as a whole, so that the kernel and the list inline into the loop.
[[gnu::target("sse4.1")]] std::optional<std::string> read_half_sse41(reader& in,
                                                                     participant_list& list,
                                                                     std::int32_t first_number,
                                                                     std::int32_t count,
                                                                     std::int32_t total) {
  return read_half_with<sse41_kernel>(in, list, first_number, count, total);
}

[[gnu::target(RUNNER_UP_AVX512_TARGET)]] std::optional<std::string> read_half_avx512(
    reader& in, participant_list& list, std::int32_t first_number, std::int32_t count,
    std::int32_t total) {
  return read_half_with<avx512_kernel>(in, list, first_number, count, total);
}
#endif

half_reader reader_for(kernel choice) {
#ifdef RUNNER_UP_HAVE_SSE41
  if (choice == kernel::avx512 && avx512_kernel::supported()) return read_half_avx512;
  if (choice == kernel::sse41 && sse41_kernel::supported()) return read_half_sse41;
#endif
  (void)choice;
  return read_half_scalar;
}

}  // namespace

std::vector<kernel> available_kernels() {
  std::vector<kernel> kernels = {kernel::scalar};
#ifdef RUNNER_UP_HAVE_SSE41
  if (sse41_kernel::supported()) kernels.push_back(kernel::sse41);
  if (avx512_kernel::supported()) kernels.push_back(kernel::avx512);
#endif
  return kernels;
}

kernel best_kernel() {
  return available_kernels().back();
}

std::string_view kernel_name(kernel k) {
  switch (k) {
    case kernel::scalar:
      return "scalar";
    case kernel::sse41:
      return "sse4.1";
    case kernel::avx512:
      return "avx512";
  }
  return "unknown";
}

verdict find_runner_up(byte_source& input, std::size_t buffer_capacity, kernel choice) {
  const half_reader read_half = reader_for(choice);
  participant_list first_half;
  participant_list second_half;
  std::int32_t total = 0;
  try {
    reader in(input, buffer_capacity);
    std::int32_t rounds = 0;
    std::string quoted;
    const token_status status = in.next_quoted(rounds, quoted);
    if (status == token_status::end_of_input) {
      return failure("the number of rounds is missing (the input is empty)");
    }
    if (status == token_status::not_a_number) {
      return failure("the number of rounds is not a number: " + quoted);
    }
    if (status == token_status::out_of_range || rounds < 1 || rounds > max_rounds) {
      return failure("the number of rounds must be from 1 to " + std::to_string(max_rounds) +
                     ", found " + quoted);
    }
    const std::int32_t half = std::int32_t{1} << (rounds - 1);
    total = 2 * half;
    if (auto error = read_half(in, first_half, 0, half, total)) return failure(*error);
    if (auto error = read_half(in, second_half, half, half, total)) return failure(*error);

    // The trees take the lists over: a copy would double the peak memory.
    const tree first(std::move(first_half));
    const tree second(std::move(second_half));
    const entry a = first.winner();
    const entry b = second.winner();
    // The final goes to the second half's champion on equal ratings.
    return {a.second > b.second ? b.first : a.first, {}};
  } catch (const std::bad_alloc&) {
    const std::size_t held = first_half.size() + second_half.size();
    return failure("out of memory after reading " + std::to_string(held) + " of " +
                   std::to_string(total) + " ratings");
  } catch (const std::system_error& e) {
    return failure("error reading standard input: " + e.code().message());
  }
}

}  // namespace runner_up
