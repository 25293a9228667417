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

#include <runner_up/verdict.h>
#include <runner_up/version.h>

#include <cstddef>
#include <functional>
#include <string_view>

namespace runner_up {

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
// at the end of the input; reports a failure by throwing std::system_error
// (std::bad_alloc for memory that ran out).
using byte_reader = std::function<std::size_t(char* buffer, std::size_t capacity)>;

// The same, read from a byte_reader, for sockets, decompressors and anything
// else that gives bytes in pieces; it is called until the last rating has
// been read, or until it returns 0. A std::system_error (or any other
// exception) that it throws gives errc::read_error, "error reading input: "
// and its what(), but std::bad_alloc gives errc::out_of_memory; returning
// more than `capacity` is a read error too.
[[nodiscard]] RUNNER_UP_API verdict find_runner_up(const byte_reader& read) noexcept;

}  // namespace runner_up
