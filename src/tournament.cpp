#include "read_tournament.h"

#include <array>
#include <new>
#include <system_error>
#include <utility>

#include "runner_up/tree.h"

namespace runner_up {

namespace {

kernel_verdict failure(std::string message) {
  return {{0, std::move(message)}};
}

// Says so in few enough bytes to need no allocation, when even the message
// could not be had.
kernel_verdict out_of_memory() noexcept {
  return {{0, "out of memory"}};
}

kernel_verdict out_of_memory(std::size_t held, std::int32_t total) noexcept {
  try {
    if (total == 0) return failure("out of memory before reading the number of rounds");
    return failure("out of memory after reading " + std::to_string(held) + " of " +
                   std::to_string(total) + " ratings");
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
}

kernel_verdict read_failure(const std::error_code& code) noexcept {
  try {
    return failure("error reading standard input: " + code.message());
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
}

std::string rating_error(const reader& in, token_status status, std::int32_t number,
                         std::int32_t total) {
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

}  // namespace

kernel_verdict find_runner_up(byte_source& input, std::size_t buffer_capacity, kernel choice) {
  const kernel_entry& reading = kernel_for(choice);
  participant_list list;   // the half being read
  std::size_t played = 0;  // ratings of the halves whose champion is known
  std::int32_t total = 0;
  std::size_t held = 0;  // ratings read when the list was released
  const auto release = [&]() noexcept {
    held = played + list.size();
    list.clear();
  };
  try {
    reader in(input, buffer_capacity);
    std::int32_t rounds = 0;
    std::string quoted;
    const token_status status = in.next_quoted(rounds, quoted);
    if (status == token_status::end_of_input) {
      return failure(in.nothing_read()
                         ? "the number of rounds is missing (the input is empty)"
                         : "the number of rounds is missing (the input holds no number, "
                           "only whitespace)");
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
    std::array<entry, 2> champions{};
    for (entry& champion : champions) {
      const token_status read = reading.read_half(in, list, half);
      if (read != token_status::ok) {
        const auto number = static_cast<std::int32_t>(played + list.size()) + 1;
        release();
        return failure(rating_error(in, read, number, total));
      }
      // Each half is played as soon as it is read, and its memory goes on to
      // the next: the pages are touched once, and held once. The tree takes
      // the list over, as a copy would double the peak.
      tree bracket(std::move(list));
      champion = bracket.winner();
      played += static_cast<std::size_t>(half);
      list = std::move(bracket).release();
      list.restart(half + 1);
    }
    in.give_back();

    // The final goes to the second half's champion on equal ratings.
    const auto [a, b] = champions;
    return {{a.second > b.second ? b.first : a.first, {}}, reading.kind};
  } catch (const std::bad_alloc&) {
    release();
    return out_of_memory(held, total);
  } catch (const std::system_error& e) {
    release();
    return read_failure(e.code());
  }
}

verdict find_runner_up(std::string_view text) {
  memory_source input(text);
  return find_runner_up(input);
}

}  // namespace runner_up
