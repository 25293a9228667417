// The whole question: the runner-up of a single-elimination tournament given
// as text, answered by the same rules and with the same messages as the
// runner-up program.
//
//   #include <runner_up/tournament.h>
//   const runner_up::verdict v = runner_up::find_runner_up("2\n5 3 8 1\n");
//   if (v.error.empty()) std::cout << v.runner_up << '\n';  // 1
//   else std::cerr << v.error << '\n';
//
// Part of the runner_up library (find_package(runner_up), pkg-config runner_up).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace runner_up {

// Bounded so that every participant's number fits a signed 32-bit integer.
inline constexpr std::int32_t max_rounds = 30;

struct verdict {
  // The runner-up's number; meaningful only when error is empty.
  std::int32_t runner_up = 0;
  // Why there is no answer, as one line without the program's name: the
  // text the program prints after "runner-up: ". Empty on success.
  std::string error;
};

// Reads the number of rounds n (1 to max_rounds), then 2^n ratings in
// bracket order, as decimal int32 numbers separated by whitespace, and names
// the participant who loses the final. Participants are numbered 1 to 2^n in
// order; the higher rating wins every match, equal ratings go to the later
// part of the bracket (in the final, the first half's champion loses a tie).
// Anything after the last rating is ignored. Bad text, and memory running
// out, come back as an error; nothing is thrown.
[[nodiscard]] verdict find_runner_up(std::string_view text);

}  // namespace runner_up
