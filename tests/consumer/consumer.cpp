// Uses the library as its documentation shows; exits non-zero, saying why,
// on any answer that is not the one expected.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <runner_up/tournament.h>
#include <runner_up/tree.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

namespace {

// Checks a tournament library through its public headers: champions of a tree built from a list,
// and runner-up verdicts from text, a descriptor and a callback. The checks report through
// expect(), which prints a mismatch and counts it here instead of stopping, so one run can show
// several wrong answers. main() runs the checks in turn and makes a non-zero count exit status 1.
// It sets an alarm before them, because the pipe check could otherwise block for good.
int failures = 0;

void expect(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "consumer: wrong: %s\n", what.c_str());
    ++failures;
  }
}

std::string shown(const runner_up::verdict& v) {
  return "runner_up " + std::to_string(v.runner_up) + ", code " +
         std::to_string(static_cast<int>(v.code)) + ", participant " +
         std::to_string(v.participant) + ", \"" + v.message + "\"";
}

// Asks the same const tree twice, so an answer that changed after the first call counts as wrong
// too.
void expect_champion(const std::deque<std::pair<std::int32_t, std::int32_t>>& list,
                     runner_up::entry want, const char* what) {
  const runner_up::tree bracket(list);
  const runner_up::entry got = bracket.winner();
  expect(got == want && bracket.winner() == got, std::string(what) + ": champion " +
                                                     std::to_string(got.first) + " rated " +
                                                     std::to_string(got.second));
}

// A success needs more than the right number: error details left beside a right answer also fail.
void expect_answer(const runner_up::verdict& v, std::int32_t want, const std::string& what) {
  expect(v.code == runner_up::errc::none && v.runner_up == want && v.message.empty() &&
             v.participant == 0,
         what + " gave " + shown(v));
}

struct error_case {
  std::string_view text;
  runner_up::errc code;
  std::int32_t participant;
  std::string_view message;
};

void expect_error(const error_case& c) {
  const runner_up::verdict v = runner_up::find_runner_up(c.text);
  expect(v.code == c.code && v.participant == c.participant && v.message == c.message,
         "find_runner_up(\"" + std::string(c.text) + "\") gave " + shown(v));
  // An error code as the standard library's own are used.
  const std::error_code ec = v.code;
  // A std::error_code is true only for a non-zero value, so the enumerators in the table must not
  // be zero.
  expect(ec && ec.category() == runner_up::error_category() && !ec.message().empty(),
         "std::error_code of " + std::to_string(static_cast<int>(v.code)));
}

void check_error_codes() {
  const runner_up::errc r = runner_up::errc::rating_missing;
  // Several inputs sit just past a limit: 31 is one more than the most rounds allowed, two rounds
  // need 4 ratings so three leave participant 4 without one, and 2147483648 is one above the
  // largest 32-bit rating.
  const error_case cases[] = {
      {"", runner_up::errc::rounds_missing, 0,
       "the number of rounds is missing (the input is empty)"},
      {"x", runner_up::errc::rounds_not_a_number, 0, "the number of rounds is not a number: \"x\""},
      {"31", runner_up::errc::rounds_out_of_range, 0,
       "the number of rounds must be from 1 to 30, found \"31\""},
      {"2 1 2 3", r, 4,
       "participant 4: the rating is missing (the input ends after 3 of 4 ratings)"},
      {"2 1 2 x", runner_up::errc::rating_not_a_number, 3,
       "participant 3: the rating is not a number: \"x\""},
      {"1 1 2147483648", runner_up::errc::rating_out_of_range, 2,
       "participant 2: the rating is out of range (-2147483648 to 2147483647): \"2147483648\""},
  };
  for (const error_case& c : cases)
    expect_error(c);
  expect(std::string(runner_up::error_category().name()) == "runner_up", "the category's name");
  expect(!runner_up::make_error_code(runner_up::errc::none), "errc::none is no error");
  // Error codes compare by category as well as by value, so this holds even if the two values are
  // equal.
  expect(runner_up::make_error_code(runner_up::errc::read_error) !=
             std::make_error_code(std::errc::io_error),
         "the codes are their own category's");
}

// A writer that sends the tournament in pieces and keeps the pipe open until
// told to stop: the answer must come without the end of the input.
void check_pipe_in_pieces() {
  // data carries the text to the reader. Nothing is ever written to stop: the parent closing its
  // write end is the signal for the child to exit.
  int data[2];
  int stop[2];
  if (::pipe(data) != 0 || ::pipe(stop) != 0) {
    expect(false, std::string("pipe: ") + std::strerror(errno));
    return;
  }
  const pid_t writer = ::fork();
  if (writer == 0) {
    ::close(data[0]);
    ::close(stop[1]);
    // The first two pieces split the rating 10 into 1 and 0, and the pauses make it likely that
    // they arrive in separate reads.
    for (const std::string_view piece : {"3\n5 1", "0 2 ", "3", " 9 9 4 ", "8\n"}) {
      (void)!::write(data[1], piece.data(), piece.size());
      ::usleep(20000);
    }
    // Blocks until the parent closes stop[1]. The child had to close its own copy of that end, or
    // this read would never see the end of the pipe.
    char byte = 0;
    (void)!::read(stop[0], &byte, 1);
    ::_exit(0);
  }
  ::close(data[1]);
  ::close(stop[0]);
  // The ratings are 5 10 2 3 9 9 4 8: participant 6 beats 5 on the tie, then 8, and loses the
  // final to 2. A call that waited for the end of the input would deadlock, as the child is
  // released only after it returns.
  expect_answer(runner_up::find_runner_up_fd(data[0]), 6, "a pipe written in pieces");
  ::close(stop[1]);
  ::close(data[0]);
  int status = 0;
  ::waitpid(writer, &status, 0);
}

void check_file_offset() {
  char name[] = "/tmp/runner-up-consumer-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) {
    expect(false, std::string("mkstemp: ") + std::strerror(errno));
    return;
  }
  ::unlink(name);
  // Participant 1 beats 3 in the final by 4 to 3, so 3 is the answer. The last rating is the byte
  // at offset 8, so the offset must end at 9, before " and more".
  const std::string_view text = "2\n4 2 3 1 and more\n";
  (void)!::write(fd, text.data(), text.size());
  ::lseek(fd, 0, SEEK_SET);
  expect_answer(runner_up::find_runner_up_fd(fd), 3, "a file");
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  expect(at == 9, "the file's offset after the last rating is " + std::to_string(at) + ", not 9");
  ::close(fd);

  // The number no longer names an open descriptor, so the read fails. Only the start of the
  // message is compared; what follows the prefix is left open.
  const runner_up::verdict closed = runner_up::find_runner_up_fd(fd);
  expect(closed.code == runner_up::errc::read_error &&
             closed.message.rfind("error reading input: ", 0) == 0,
         "a closed descriptor gave " + shown(closed));
}

void check_byte_reader() {
  std::string_view rest = "3 1 2 3 4 5 6 7 8 junk";
  // Returns how many bytes it stored, 0 once the text is used up. The capture is by reference
  // because each call goes on where the last one stopped.
  const runner_up::byte_reader three_at_a_time = [&rest](char* buffer, std::size_t capacity) {
    const std::size_t n = std::min({capacity, std::size_t{3}, rest.size()});
    std::memcpy(buffer, rest.data(), n);
    rest.remove_prefix(n);
    return n;
  };
  expect_answer(runner_up::find_runner_up(three_at_a_time), 4, "a byte reader");

  // The return type is written out because the body only throws, and it would be deduced as void.
  const runner_up::byte_reader failing = [](char*, std::size_t) -> std::size_t {
    throw std::system_error(std::make_error_code(std::errc::connection_reset), "socket");
  };
  // The exception must come back as a verdict, not escape the call. The expected text is taken
  // from an identical exception, so it follows the platform's own wording.
  const runner_up::verdict v = runner_up::find_runner_up(failing);
  expect(v.code == runner_up::errc::read_error &&
             v.message ==
                 std::string("error reading input: ") +
                     std::system_error(std::make_error_code(std::errc::connection_reset), "socket")
                         .what(),
         "a failing byte reader gave " + shown(v));
}

}  // namespace

int main() {
  ::alarm(20);  // a read that waits for the end of the pipe would hang
  // Higher rating wins; on equal ratings the later block; any numbers.
  expect_champion({{1, 7}, {2, 9}, {3, 9}, {4, 2}}, {3, 9}, "four with a tie in the final");
  expect_champion({{10, -5}, {20, -5}}, {20, -5}, "two equal, numbers of the caller's");
  // Participants 1 and 3 are both rated 9, yet here the tie goes to the earlier number, unlike in
  // the two cases above.
  expect_champion({{1, 9}, {2, 1}, {3, 9}}, {1, 9}, "three, the leftover wins its tie");
  expect_champion({{7, 1}}, {7, 1}, "one");
  // The block covers both the constructor and winner(), so either may throw.
  try {
    (void)runner_up::tree(std::deque<std::pair<std::int32_t, std::int32_t>>{}).winner();
    expect(false, "an empty bracket has a champion");
  } catch (const std::invalid_argument&) {
  }

  // Participant 1 beats 2 by 5 to 3, 3 beats 4 by 8 to 1, and 3 wins the final.
  expect_answer(runner_up::find_runner_up("2\n5 3 8 1\n"), 1, "text");
  expect_answer(runner_up::find_runner_up("1 4 4"), 1, "a tie in the final");
  check_error_codes();
  check_pipe_in_pieces();
  check_file_offset();
  check_byte_reader();

  if (failures != 0) return 1;
  std::puts("consumer: all answers right");
  return 0;
}
