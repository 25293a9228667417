#include "read/read_tournament.h"

#include <array>
#include <new>
#include <system_error>
#include <utility>

#include "storage/bracket.h"

namespace runner_up {

namespace {

kernel_verdict failure(errc code, std::string message, std::int32_t participant = 0) {
  kernel_verdict v;
  v.code = code;
  v.participant = participant;
  v.message = std::move(message);
  return v;
}

// Says so in few enough bytes to need no allocation, when even the message
// could not be had.
kernel_verdict out_of_memory() noexcept {
  kernel_verdict v;
  v.code = errc::out_of_memory;
  v.message = "out of memory";
  return v;
}

kernel_verdict out_of_memory(std::size_t held, std::int32_t total) noexcept {
  try {
    if (total == 0) {
      return failure(errc::out_of_memory, "out of memory before reading the number of rounds");
    }
    return failure(errc::out_of_memory, "out of memory after reading " + std::to_string(held) +
                                            " of " + std::to_string(total) + " ratings");
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
}

kernel_verdict read_failure(std::string_view input_name, std::string_view reason) noexcept {
  try {
    std::string message = "error reading ";
    message.append(input_name).append(": ").append(reason);
    return failure(errc::read_error, std::move(message));
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
}

kernel_verdict rating_error(const reader& in, token_status status, std::int32_t number,
                            std::int32_t total) {
  std::string where = "participant " + std::to_string(number) + ": the rating ";
  switch (status) {
    case token_status::end_of_input:
      return failure(errc::rating_missing,
                     where + "is missing (the input ends after " + std::to_string(number - 1) +
                         " of " + std::to_string(total) + " ratings)",
                     number);
    case token_status::not_a_number:
      return failure(errc::rating_not_a_number, where + "is not a number: " + in.quote(), number);
    case token_status::out_of_range:
      return failure(errc::rating_out_of_range,
                     where + "is out of range (-2147483648 to 2147483647): " + in.quote(), number);
    case token_status::ok:
      break;
  }
  return failure(errc::read_error, where + "could not be read", number);
}

}  // namespace

kernel_verdict read_tournament(byte_source& input, std::size_t buffer_capacity, kernel choice,
                               std::string_view input_name) noexcept {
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
      return failure(errc::rounds_missing,
                     in.nothing_read()
                         ? "the number of rounds is missing (the input is empty)"
                         : "the number of rounds is missing (the input holds no number, "
                           "only whitespace)");
    }
    if (status == token_status::not_a_number) {
      return failure(errc::rounds_not_a_number, "the number of rounds is not a number: " + quoted);
    }
    if (status == token_status::out_of_range || rounds < 1 || rounds > max_rounds) {
      return failure(errc::rounds_out_of_range, "the number of rounds must be from 1 to " +
                                                    std::to_string(max_rounds) + ", found " +
                                                    quoted);
    }
    const std::int32_t half = std::int32_t{1} << (rounds - 1);
    total = 2 * half;
    std::array<entry, 2> champions{};
    for (entry& champion : champions) {
      const token_status read = reading.read_half(in, list, half);
      if (read != token_status::ok) {
        const auto number = static_cast<std::int32_t>(played + list.size()) + 1;
        release();
        return rating_error(in, read, number, total);
      }
      // Each half is played as soon as it is read, and its memory goes on to
      // the next: the pages are touched once, and held once. The bracket takes
      // the list over, as a copy would double the peak.
      bracket half_bracket(std::move(list));
      champion = half_bracket.winner();
      played += static_cast<std::size_t>(half);
      list = std::move(half_bracket).release();
      list.restart(half + 1);
    }
    in.give_back();

    // The final goes to the second half's champion on equal ratings.
    const auto [a, b] = champions;
    kernel_verdict answer;
    answer.runner_up = a.second > b.second ? b.first : a.first;
    answer.used = reading.kind;
    return answer;
  } catch (const ratings_not_stored& e) {
    // Every rating read counts: here those of the batch not stored (the
    // read loop held none back then).
    release();
    return out_of_memory(held + e.count(), total);
  } catch (const std::bad_alloc&) {
    // And here those the read loop held back.
    const std::size_t unstored = list.held_back();
    release();
    return out_of_memory(held + unstored, total);
  } catch (const source_failure& e) {
    release();
    return read_failure(input_name, e.what());
  } catch (const std::system_error& e) {
    release();
    return read_failure(input_name, e.code().message());
  }
}

}  // namespace runner_up
