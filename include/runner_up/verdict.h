// What the find_runner_up functions of <runner_up/tournament.h> answer, and
// their errors as codes that work with std::error_code.
//
// Part of the runner_up library (find_package(runner_up), pkg-config runner_up).
#pragma once

#include <runner_up/version.h>

#include <cstdint>
#include <string>
#include <system_error>
#include <type_traits>

namespace runner_up {

// Bounded so that every participant's number fits a signed 32-bit integer.
inline constexpr std::int32_t max_rounds = 30;

// Why there is no answer. The values are fixed: new ones are only ever added
// at the end.
enum class errc {
  none = 0,
  rounds_missing,       // the input ends before the number of rounds
  rounds_not_a_number,  // the number of rounds is not a decimal integer
  rounds_out_of_range,  // the number of rounds is not from 1 to max_rounds
  rating_missing,       // the input ends before the last rating
  rating_not_a_number,  // a rating is not a decimal integer
  rating_out_of_range,  // a rating does not fit a signed 32-bit integer
  out_of_memory,        // memory ran out for the participants
  read_error,           // the input could not be read
};

// The category of errc in std::error_code: named "runner_up", with a message
// for each code.
[[nodiscard]] RUNNER_UP_API const std::error_category& error_category() noexcept;
[[nodiscard]] RUNNER_UP_API std::error_code make_error_code(errc code) noexcept;

struct verdict {
  // The runner-up's number, from 1 to 2^n; meaningful when code == errc::none.
  std::int32_t runner_up = 0;
  errc code = errc::none;
  // The number (1 to 2^n) of the participant whose rating is missing, is not a
  // number or is out of range; 0 for every other code.
  std::int32_t participant = 0;
  // What went wrong, as one line: the text the program prints after
  // "runner-up: ". Empty on success.
  std::string message;
};

}  // namespace runner_up

template <>
struct std::is_error_code_enum<runner_up::errc> : std::true_type {};
