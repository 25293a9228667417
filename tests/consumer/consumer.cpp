// Uses the library as its documentation shows; exits non-zero, saying why,
// on any answer that is not the one expected.
#include <runner_up/tournament.h>
#include <runner_up/tree.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace {

int failures = 0;

void expect(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "consumer: wrong: %s\n", what.c_str());
    ++failures;
  }
}

void expect_champion(const std::deque<std::pair<std::int32_t, std::int32_t>>& list,
                     runner_up::entry want, const char* what) {
  const runner_up::entry got = runner_up::tree(list).winner();
  expect(got == want, std::string(what) + ": champion " + std::to_string(got.first) + " rated " +
                          std::to_string(got.second));
}

void expect_answer(std::string_view text, std::int32_t want) {
  const runner_up::verdict v = runner_up::find_runner_up(text);
  expect(v.error.empty() && v.runner_up == want, "find_runner_up(\"" + std::string(text) +
                                                     "\") gave " + std::to_string(v.runner_up) +
                                                     " \"" + v.error + "\"");
}

void expect_error(std::string_view text, std::string_view want) {
  const runner_up::verdict v = runner_up::find_runner_up(text);
  expect(v.error == want, "find_runner_up(\"" + std::string(text) + "\") gave error \"" + v.error +
                              "\", not \"" + std::string(want) + "\"");
}

}  // namespace

int main() {
  // Higher rating wins; on equal ratings the later block; any numbers.
  expect_champion({{1, 7}, {2, 9}, {3, 9}, {4, 2}}, {3, 9}, "four with a tie in the final");
  expect_champion({{10, -5}, {20, -5}}, {20, -5}, "two equal, numbers of the caller's");
  expect_champion({{7, 1}}, {7, 1}, "one");
  try {
    (void)runner_up::tree(std::deque<std::pair<std::int32_t, std::int32_t>>{}).winner();
    expect(false, "an empty bracket has a champion");
  } catch (const std::invalid_argument&) {
  }

  expect_answer("2\n5 3 8 1\n", 1);
  expect_answer("1 4 4", 1);  // the first half's champion loses a tie in the final
  expect_answer("3 1 2 3 4 5 6 7 8 junk", 4);

  expect_error("", "the number of rounds is missing (the input is empty)");
  expect_error("31", "the number of rounds must be from 1 to 30, found \"31\"");
  expect_error("2 1 2 x", "participant 3: the rating is not a number: \"x\"");
  expect_error("2 1 2 3",
               "participant 4: the rating is missing (the input ends after 3 of 4 ratings)");

  if (failures != 0) return 1;
  std::puts("consumer: all answers right");
  return 0;
}
