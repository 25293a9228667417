// The whole question: the runner-up of a single-elimination tournament given
// as text, answered by the same rules and with the same messages as the
// runner-up program, from memory, a file descriptor or any source of bytes.
//
//   #include <runner_up/tournament.h>
//   const runner_up::verdict v = runner_up::find_runner_up("2\n5 3 8 1\n");
//   if (v.code == runner_up::errc::none) std::cout << v.runner_up << '\n';  // 1
//   else std::cerr << v.message << '\n';
//
// Part of the runner_up library (find_package(runner_up), pkg-config runner_up).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

#include <runner_up/version.h>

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

// Reads the number of rounds n (1 to max_rounds), then 2^n ratings in bracket
// order, as decimal int32 numbers (an optional sign and digits) separated by
// whitespace, and names the participant who loses the final. Participants
// are numbered 1 to 2^n in order; the higher rating wins every match, equal
// ratings go to the later part of the bracket (in the final, the first half's
// champion loses a tie). Anything after the last rating is neither read nor
// checked.
[[nodiscard]] RUNNER_UP_API verdict find_runner_up(std::string_view text) noexcept;

// The same, read from a file descriptor as the runner-up program reads its
// standard input: a non-blocking descriptor is waited for, the answer comes
// as soon as the last rating has been read (a pipe's writer may keep it
// open), and a descriptor that can seek is left right after the last
// rating's last digit. The descriptor is not closed. A failing read gives
// errc::read_error, "error reading input: " and the system's reason.
[[nodiscard]] RUNNER_UP_API verdict find_runner_up_fd(int fd) noexcept;

// Fills up to `capacity` bytes at `buffer` and returns how many it filled, 0
// at the end of the input; reports a failure by throwing std::system_error.
using byte_reader = std::function<std::size_t(char* buffer, std::size_t capacity)>;

// The same, read from a byte_reader, for sockets, decompressors and anything
// else that gives bytes in pieces; it is called until the last rating has
// been read, or until it returns 0. A std::system_error (or any other
// exception) that it throws gives errc::read_error, "error reading input: "
// and its what(); returning more than `capacity` is a read error too.
[[nodiscard]] RUNNER_UP_API verdict find_runner_up(const byte_reader& read) noexcept;

}  // namespace runner_up

template <>
struct std::is_error_code_enum<runner_up::errc> : std::true_type {};
