// The program as users run it: stdin, arguments -> stdout, stderr, exit status.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "process.h"

namespace runner_up {
namespace {

using testing::child_options;
using testing::run_child;
using testing::stream;

struct cli_case {
  const char* name;
  std::string input;
  std::string out;
  std::string err;
  int status = 0;
  std::vector<std::string> args = {};
  stream in = stream::capture;
  stream out_to = stream::capture;
};

void PrintTo(const cli_case& c, std::ostream* os) {
  *os << c.name;
}

class Cli : public ::testing::TestWithParam<cli_case> {};

// The program as tested here, and as shipped: without sanitizers.
const std::vector<std::string> programs = {RUNNER_UP_EXE, RUNNER_UP_PLAIN_EXE};

// The program reads no environment: getopt_long's, POSIXLY_CORRECT, set or
// not, changes nothing.
const std::vector<std::string> environments = {"POSIXLY_CORRECT", "POSIXLY_CORRECT=1"};

TEST_P(Cli, OutputErrorsAndStatus) {
  const cli_case& c = GetParam();
  child_options options;
  options.input = c.input;
  options.in = c.in;
  options.out = c.out_to;
  for (const std::string& program : programs) {
    for (const std::string& environment : environments) {
      options.environment = {environment};
      const auto result = run_child(program, c.args, options);
      EXPECT_EQ(result.out, c.out) << program << ' ' << environment;
      EXPECT_EQ(result.err, c.err) << program << ' ' << environment;
      EXPECT_EQ(result.status, c.status) << program << ' ' << environment;
    }
  }
}

std::string error(const std::string& message) {
  return "runner-up: " + message + "\n";
}

std::string usage(const std::string& message) {
  return error(message + "; try \"runner-up --help\" for more information");
}

// An operand's error: where the input comes from, and the command line that
// reads the file named, `target` being the name as the shell takes it back.
std::string extra_operand(const std::string& quoted, const std::string& target) {
  return error("extra operand " + quoted +
               "; the tournament is read from standard input: runner-up < " + target);
}

// A row that ends in an operand's error, the input never read.
cli_case operand_case(const char* name, std::vector<std::string> args, const std::string& quoted,
                      const std::string& target) {
  return {name, "1 3 7", "", extra_operand(quoted, target), 2, std::move(args)};
}

const std::string range = "is out of range (-2147483648 to 2147483647): ";

INSTANTIATE_TEST_SUITE_P(
    Answers, Cli,
    ::testing::Values(cli_case{"first_weaker", "1 3 7", "1\n", ""},
                      cli_case{"second_weaker", "1 7 3", "2\n", ""},
                      cli_case{"final_tie_prints_first", "1 5 5", "1\n", ""},
                      cli_case{"four", "2 4 2 3 1", "3\n", ""},
                      cli_case{"eight", "3 4 2 3 1 10 5 9 7", "1\n", ""},
                      cli_case{"eight_equal", "3 1 1 1 1 1 1 1 1", "4\n", ""},
                      cli_case{"ties_in_halves", "2 6 6 6 2", "2\n", ""},
                      cli_case{"any_layout", "2\n4\n\n2 \t3\r\n\v\f1", "3\n", ""},
                      cli_case{"trailing_data_ignored", std::string("1 3 7 8 x \xff\0", 12), "1\n",
                               ""},
                      cli_case{"numbers_touch", "2 5-7+1-2", "3\n", ""},
                      cli_case{"signs_and_zeros", "+01 -0 +000", "1\n", ""},
                      cli_case{"extremes", "1 -2147483648 2147483647", "1\n", ""},
                      cli_case{"end_of_options", "1 3 7", "1\n", "", 0, {"--"}}),
    [](const auto& test) { return std::string(test.param.name); });

INSTANTIATE_TEST_SUITE_P(
    BadInput, Cli,
    ::testing::Values(
        cli_case{"empty", "", "", error("the number of rounds is missing (the input is empty)"), 1},
        cli_case{"only_whitespace", " \n\t\r\n", "",
                 error("the number of rounds is missing (the input holds no number, only "
                       "whitespace)"),
                 1},
        cli_case{"rounds_word", "abc 1 2", "",
                 error("the number of rounds is not a number: \"abc\""), 1},
        cli_case{"rounds_zero", "0 1 2", "",
                 error("the number of rounds must be from 1 to 30, found \"0\""), 1},
        cli_case{"rounds_negative", "-1 1 2", "",
                 error("the number of rounds must be from 1 to 30, found \"-1\""), 1},
        cli_case{"rounds_31", "31 1", "",
                 error("the number of rounds must be from 1 to 30, found \"31\""), 1},
        cli_case{"rounds_beyond_int32", "99999999999 1", "",
                 error("the number of rounds must be from 1 to 30, found \"99999999999\""), 1},
        cli_case{"rounds_long_beyond_int32", std::string(5000, '0') + "100000000001 1 2", "",
                 error("the number of rounds must be from 1 to 30, found \"0...100000000001\""), 1},
        cli_case{"rounds_long_31", std::string(5000, '0') + "31 1 2", "",
                 error("the number of rounds must be from 1 to 30, found \"0...31\""), 1},
        cli_case{"rounds_long_zero", std::string(5000, '0') + " 1 2", "",
                 error("the number of rounds must be from 1 to 30, found \"0...0\""), 1},
        cli_case{"rating_long_zeros_high", "1 -" + std::string(5000, '0') + "2147483649 1", "",
                 error("participant 1: the rating " + range + "\"-0...2147483649\""), 1},
        cli_case{"rating_word", "2 1 2 x 4", "",
                 error("participant 3: the rating is not a number: \"x\""), 1},
        cli_case{"rating_high", "1 2147483648 1", "",
                 error("participant 1: the rating " + range + "\"2147483648\""), 1},
        cli_case{"rating_low", "1 1 -2147483649", "",
                 error("participant 2: the rating " + range + "\"-2147483649\""), 1},
        cli_case{
            "rating_missing", "1 1", "",
            error("participant 2: the rating is missing (the input ends after 1 of 2 ratings)"), 1},
        cli_case{"header_promises_more", "30 1 2 3", "",
                 error("participant 4: the rating is missing (the input ends after 3 of "
                       "1073741824 ratings)"),
                 1},
        cli_case{"byte_inside",
                 "2 1 2 3\xff"
                 "4",
                 "", error("participant 4: the rating is not a number: \"\\xFF4\""), 1},
        cli_case{"nul_inside", std::string("1 1\0 2", 6), "",
                 error("participant 2: the rating is not a number: \"\\x00\""), 1}),
    [](const auto& test) { return std::string(test.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Streams, Cli,
    ::testing::Values(cli_case{"stdout_full",
                               "1 3 7",
                               "",
                               error("write error: No space left on device"),
                               1,
                               {},
                               stream::capture,
                               stream::dev_full},
                      cli_case{"stdout_closed",
                               "1 3 7",
                               "",
                               error("write error: Bad file descriptor"),
                               1,
                               {},
                               stream::capture,
                               stream::closed},
                      cli_case{"stdin_directory",
                               "",
                               "",
                               error("error reading standard input: Is a directory"),
                               1,
                               {},
                               stream::directory},
                      cli_case{"stdin_closed",
                               "",
                               "",
                               error("error reading standard input: Bad file descriptor"),
                               1,
                               {},
                               stream::closed},
                      cli_case{"help_to_full",
                               "",
                               "",
                               error("write error: No space left on device"),
                               1,
                               {"--help"},
                               stream::capture,
                               stream::dev_full}),
    [](const auto& test) { return std::string(test.param.name); });

// Bytes that are not ASCII, and UTF-8 digits and spaces: ignored after the
// last rating, an error anywhere before it.
INSTANTIATE_TEST_SUITE_P(
    Bytes, Cli,
    ::testing::Values(
        cli_case{"after_last_nul_and_high", std::string("1 3 7\0\x80\xff", 8), "1\n", ""},
        cli_case{"after_last_utf8", "1 3 7\xd9\xa1\xc2\xa0\xe3\x80\x80\xef\xbc\x91", "1\n", ""},
        cli_case{"rounds_nul",
                 std::string("\0"
                             "1 3 7",
                             6),
                 "", error("the number of rounds is not a number: \"\\x001\""), 1},
        cli_case{"utf8_space_between",
                 "1 3\xc2\xa0"
                 "7",
                 "", error("participant 2: the rating is not a number: \"\\xC2\\xA07\""), 1},
        cli_case{"ideographic_space_after_rounds",
                 "1\xe3\x80\x80"
                 "3 7",
                 "", error("participant 1: the rating is not a number: \"\\xE3\\x80\\x803\""), 1},
        cli_case{"arabic_digit", "1 \xd9\xa1 2", "",
                 error("participant 1: the rating is not a number: \"\\xD9\\xA1\""), 1},
        cli_case{"fullwidth_digit", "1 3 \xef\xbc\x91", "",
                 error("participant 2: the rating is not a number: \"\\xEF\\xBC\\x91\""), 1},
        cli_case{"high_byte_after_digit", "1 1\x80", "",
                 error("participant 2: the rating is not a number: \"\\x80\""), 1}),
    [](const auto& test) { return std::string(test.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Options, Cli,
    ::testing::Values(
        cli_case{"version", "", "runner-up " RUNNER_UP_VERSION "\n", "", 0, {"--version"}},
        cli_case{"version_abbreviated", "", "runner-up " RUNNER_UP_VERSION "\n", "", 0, {"--vers"}},
        cli_case{
            "unknown_long", "1 3 7", "", usage("unrecognized option \"--bogus\""), 2, {"--bogus"}},
        cli_case{"unknown_short", "1 3 7", "", usage("invalid option \"-x\""), 2, {"-x"}},
        cli_case{"unknown_short_letters", "1 3 7", "", usage("invalid option \"-x\""), 2, {"-xyz"}},
        cli_case{"unknown_before_help", "1 3 7", "", usage("invalid option \"-x\""), 2, {"-xh"}},
        cli_case{"unknown_long_with_argument",
                 "1 3 7",
                 "",
                 usage("unrecognized option \"--bogus=1\""),
                 2,
                 {"--bogus=1"}},
        cli_case{"version_with_argument",
                 "1 3 7",
                 "",
                 usage("option \"--version\" doesn't allow an argument"),
                 2,
                 {"--version=1"}},
        cli_case{"abbreviation_with_argument",
                 "1 3 7",
                 "",
                 usage("option \"--help\" doesn't allow an argument"),
                 2,
                 {"--he=x"}},
        cli_case{"ambiguous",
                 "1 3 7",
                 "",
                 usage("option \"--=1\" is ambiguous; possibilities: \"--help\" \"--version\""),
                 2,
                 {"--=1"}},
        operand_case("operand", {"ratings.txt"}, "\"ratings.txt\"", "ratings.txt"),
        operand_case("operand_after_dashes", {"--", "-h"}, "\"-h\"", "-h"),
        operand_case("dashes_after_dashes", {"--", "--"}, "\"--\"", "--"),
        operand_case("lone_dash", {"-"}, "\"-\"", "FILE"),
        // Options after an operand are still options; the first operand is the one named.
        cli_case{"operand_then_unknown",
                 "1 3 7",
                 "",
                 usage("invalid option \"-x\""),
                 2,
                 {"ratings.txt", "-x"}},
        cli_case{"operand_then_version",
                 "1 3 7",
                 "runner-up " RUNNER_UP_VERSION "\n",
                 "",
                 0,
                 {"ratings.txt", "--version"}},
        operand_case("two_operands", {"a.txt", "b.txt"}, "\"a.txt\"", "a.txt"),
        operand_case("operand_then_dashes", {"a.txt", "--", "--help"}, "\"a.txt\"", "a.txt"),
        // Arguments are quoted as input is: cut at 32 bytes, other bytes escaped.
        operand_case("operand_32", {std::string(32, 'a')}, "\"" + std::string(32, 'a') + "\"",
                     std::string(32, 'a')),
        operand_case("long_operand", {std::string(131000, 'a')},
                     "\"" + std::string(32, 'a') + "\"...", "FILE"),
        cli_case{"long_unknown_option",
                 "1 3 7",
                 "",
                 usage("unrecognized option \"--" + std::string(30, 'b') + "\"..."),
                 2,
                 {"--" + std::string(31, 'b')}},
        cli_case{"long_ambiguous",
                 "1 3 7",
                 "",
                 usage("option \"--=" + std::string(29, 'x') +
                       "\"... is ambiguous; possibilities: \"--help\" \"--version\""),
                 2,
                 {"--=" + std::string(40, 'x')}},
        operand_case("operand_bytes", {"\xff\"\x01"}, "\"\\xFF\\\"\\x01\"", "FILE"),
        // The command line suggested must read the file named, whatever the
        // shell makes of its bytes; where it could not, FILE stands in.
        operand_case("operand_with_space", {"my ratings.txt"}, "\"my ratings.txt\"",
                     "'my ratings.txt'"),
        operand_case("operand_with_quote", {"it's"}, "\"it's\"", "'it'\\''s'"),
        operand_case("operand_of_shell_words", {"$HOME;rm *"}, "\"$HOME;rm *\"", "'$HOME;rm *'"),
        operand_case("operand_with_tilde", {"~/r.txt"}, "\"~/r.txt\"", "'~/r.txt'"),
        operand_case("operand_with_equals", {"=r"}, "\"=r\"", "'=r'"),
        operand_case("operand_of_plain_bytes", {"dir/r_1.2-3+4,5:6@7%8"},
                     "\"dir/r_1.2-3+4,5:6@7%8\"", "dir/r_1.2-3+4,5:6@7%8"),
        operand_case("empty_operand", {""}, "\"\"", "FILE"),
        operand_case("operand_with_tab", {"a\tb"}, "\"a\\x09b\"", "FILE"),
        operand_case("operand_with_delete", {"a\x7f"}, "\"a\\x7F\"", "FILE"),
        operand_case("operand_in_utf8", {"r\xc3\xa9sultats"}, "\"r\\xC3\\xA9sultats\"", "FILE"),
        operand_case("operand_as_long_as_a_file_name", {std::string(255, 'a')},
                     "\"" + std::string(32, 'a') + "\"...", std::string(255, 'a')),
        operand_case("operand_longer_than_a_file_name", {std::string(256, 'a')},
                     "\"" + std::string(32, 'a') + "\"...", "FILE")),
    [](const auto& test) { return std::string(test.param.name); });

// A pipe whose writer stays: the answer or the error must come from the bytes
// there, the byte after the last rating or the end of the bad text. A program
// that waits for more is killed and fails.
INSTANTIATE_TEST_SUITE_P(
    OpenPipe, Cli,
    ::testing::Values(cli_case{"answer", "1 5 6\n", "1\n", "", 0, {}, stream::held_open},
                      cli_case{
                          "answer_of_four", "2 1 2 3 4\n", "2\n", "", 0, {}, stream::held_open},
                      cli_case{"rating_word",
                               "1 x\n",
                               "",
                               error("participant 1: the rating is not a number: \"x\""),
                               1,
                               {},
                               stream::held_open},
                      cli_case{"rounds_31",
                               "31\n",
                               "",
                               error("the number of rounds must be from 1 to 30, found \"31\""),
                               1,
                               {},
                               stream::held_open},
                      cli_case{"rating_high_zeros",
                               "1 +" + std::string(5000, '0') + "2147483648\n",
                               "",
                               error("participant 1: the rating " + range + "\"+0...2147483648\""),
                               1,
                               {},
                               stream::held_open},
                      // Long enough to be cut: no byte to come changes the message.
                      cli_case{"rating_long_word",
                               "1 " + std::string(40, 'w'),
                               "",
                               error("participant 1: the rating is not a number: \"" +
                                     std::string(32, 'w') + "\"..."),
                               1,
                               {},
                               stream::held_open},
                      cli_case{"rating_long_number",
                               "1 " + std::string(40, '9'),
                               "",
                               error("participant 1: the rating " + range + "\"" +
                                     std::string(32, '9') + "\"..."),
                               1,
                               {},
                               stream::held_open}),
    [](const auto& test) { return std::string(test.param.name); });

// An operand's error, pasted into a shell as it stands: the command line it
// suggests reads the file the operand named, among names with the bytes that
// a shell gives a meaning, at a word's start and inside it.
TEST(CliOperand, TheSuggestedCommandReadsTheFileNamed) {
  char directory[] = "/tmp/runner-up-operand-XXXXXX";
  ASSERT_NE(::mkdtemp(directory), nullptr);
  const std::string suggestion = "; the tournament is read from standard input: runner-up < ";
  for (const std::string name :
       {"ratings.txt", "my ratings.txt", "it's", "a\"b", "'",    "$HOME;rm x",
        "*",           "a&b|c>d",        "(x)",  "`x`",  "!x",   "#x",
        "x\\y",        "{a,b}",          "-h",   "--",   "~x",   "=x",
        "a=b",         "x?[y]",          "^x",   "~",    "~root"}) {
    std::ofstream(std::string(directory) + "/" + name) << "2 1 4 2 3\n";
    // In the directory, with the name as it is: the shell only passes it on.
    const auto typed =
        run_child("/bin/sh",
                  {"-c", "cd \"$1\" && exec \"$0\" -- \"$2\"", RUNNER_UP_EXE, directory, name}, {});
    EXPECT_EQ(typed.status, 2) << name;
    const std::size_t at = typed.err.find(suggestion);
    ASSERT_NE(at, std::string::npos) << name << ": " << typed.err;
    const std::string target =
        typed.err.substr(at + suggestion.size(), typed.err.size() - at - suggestion.size() - 1);
    const auto pasted = run_child(
        "/bin/sh", {"-c", "cd \"$1\" && \"$0\" < " + target, RUNNER_UP_EXE, directory}, {});
    EXPECT_EQ(pasted.out, "4\n") << name << " as " << target << ": " << pasted.err;
    EXPECT_EQ(pasted.status, 0) << name << " as " << target;
  }
  std::filesystem::remove_all(directory);
}

// As getopt_long has it: options are taken in turn, the first that ends the
// program decides, and operands wait until all options are seen, whatever the
// environment.
TEST(CliHelp, PrintsUsageToStdout) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-h"}, {"--help"}, {"--he"}, {"-hx"}, {"-h", "--bogus"}, {"ratings.txt", "--help"}}) {
    for (const std::string& environment : environments) {
      child_options options;
      options.environment = {environment};
      const auto result = run_child(RUNNER_UP_EXE, args, options);
      EXPECT_EQ(result.out.rfind("Usage: runner-up [OPTION]\n", 0), 0U) << args[0] << environment;
      EXPECT_NE(result.out.find("--version"), std::string::npos) << args[0] << environment;
      // Every status, as the man page's EXIT STATUS has them.
      EXPECT_TRUE(result.out.ends_with(
          "\nExit status: 0 on success, 1 for bad input, an input/output error or out of\n"
          "memory, 2 for a usage error.\n"))
          << result.out;
      EXPECT_EQ(result.err, "") << args[0] << environment;
      EXPECT_EQ(result.status, 0) << args[0] << environment;
    }
  }
}

TEST(CliFaults, InputThroughAPipeInSmallPiecesWithPauses) {
  std::string equal = "8";
  for (int i = 0; i < 256; ++i)
    equal += " 5";
  for (const auto& [input, piece, answer] :
       std::vector<std::tuple<std::string, std::size_t, std::string>>{
           {"3\n4 2 3 1\n10 5 9 7\n", 1, "1\n"},
           {"3\n4 2 3 1\n10 5 9 7\n", 3, "1\n"},
           {equal, 5, "128\n"}}) {
    child_options options;
    options.input = input;
    options.in = stream::pieces;
    options.piece = piece;
    options.pause_us = 300;
    const auto result = run_child(RUNNER_UP_EXE, {}, options);
    EXPECT_EQ(result.out, answer) << piece;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

// Standard streams left non-blocking, as a parent may leave a shared pipe:
// an empty input and a full output are waited for, not errors.
TEST(CliFaults, NonBlockingPipesThatPause) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--help"}}) {
    child_options options;
    options.input = "3\n4 2 3 1\n10 5 9 7\n";
    options.in = stream::pieces;
    options.piece = 3;
    options.out = stream::full_pipe;
    options.nonblocking = true;
    const auto result = run_child(RUNNER_UP_EXE, args, options);
    if (args.empty()) {
      EXPECT_EQ(result.out, "1\n");
    } else {
      EXPECT_TRUE(result.out.starts_with("Usage: runner-up [OPTION]\n")) << result.out;
    }
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, 0);
  }
}

// A reader that is gone ends the program as it ends any filter: by SIGPIPE,
// or, where SIGPIPE is ignored, by a write error. Never by success.
TEST(CliFaults, ReaderOfStdoutGoneAway) {
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--version"}}) {
    child_options options;
    options.input = "1 3 7";
    options.out = stream::gone;
    const auto killed = run_child(RUNNER_UP_EXE, args, options);
    EXPECT_EQ(killed.status, 128 + SIGPIPE);

    options.ignore_sigpipe = true;
    const auto refused = run_child(RUNNER_UP_EXE, args, options);
    EXPECT_EQ(refused.err, error("write error: Broken pipe"));
    EXPECT_EQ(refused.status, 1);
  }
}

// On a file the program leaves the offset right after the last rating's last
// digit, so that the next reader of the descriptor (`{ runner-up; cat; } < f`)
// gets the rest: here after ratings and after trailing text larger than the
// buffer, which is read ahead and must be given back.
TEST(CliInput, AFileIsLeftRightAfterTheLastRating) {
  std::string many = "17";
  for (int i = 0; i < (1 << 17); ++i)
    many += " 1";
  const std::string junk(300000, 'x');
  for (const auto& [input, answer, rest] :
       std::vector<std::tuple<std::string, std::string, std::string>>{
           {"1 5 6 rest\nmore\n", "1\n", " rest\nmore\n"},
           {"1 5 6", "1\n", ""},
           {"2 1 2 3 4" + junk, "2\n", junk},
           // All tied: the first half's champion is its last participant, and loses the final.
           {many + "\ntail", "65536\n", "\ntail"}}) {
    child_options options;
    options.input = input;
    options.in = stream::shared_file;
    const auto result = run_child(RUNNER_UP_EXE, {}, options);
    EXPECT_EQ(result.out, answer);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.unread, rest) << input.substr(0, 20);
  }
}

// Run without sanitizers: they reserve more address space than any limit here.
// Either limit makes an allocation for the lists fail part way. The ratings
// need 4 bytes each (one-digit ones would take one).
TEST(CliMemory, ExhaustedMemoryIsACleanError) {
  std::string input = "30";
  for (int i = 0; i < 8'000'000; ++i)
    input += " 70000";
  for (const bool data : {false, true}) {
    child_options options;
    options.input = input;
    // The address space holds the program and its libraries as well.
    (data ? options.data_limit : options.address_space) = (data ? 16UL : 32UL) << 20;
    const auto result = run_child(RUNNER_UP_PLAIN_EXE, {}, options);
    EXPECT_EQ(result.out, "") << data;
    EXPECT_EQ(result.err.rfind("runner-up: out of memory after reading ", 0), 0U) << result.err;
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1);
    EXPECT_EQ(result.status, 1);
  }
}

// Each limit, a page at a time, from the smallest at which the program answers
// down to where it cannot even be loaded (status 127): memory may run out
// anywhere on the way, in the C++ runtime's start, the input buffer or the
// message, and each time it is a clean error that says how far it got. The abort this catches came
// at 5688 to 5772 KiB of address space and 212 to 260 KiB of data in a Debug build.
TEST(CliMemory, EveryLimitBelowTheNeedIsACleanError) {
  constexpr unsigned long page = 4096;
  for (const bool data : {false, true}) {
    const auto run_at = [data](unsigned long limit) {
      child_options options;
      options.input = "1 5 6\n";
      (data ? options.data_limit : options.address_space) = limit;
      return run_child(RUNNER_UP_PLAIN_EXE, {}, options);
    };
    const auto answers = [&](unsigned long limit) { return run_at(limit).out == "1\n"; };
    unsigned long low = page;  // too little for anything
    unsigned long high = 256UL << 20;
    ASSERT_TRUE(answers(high));
    while (high - low > page) {
      const unsigned long middle = (low + high) / 2 / page * page;
      (answers(middle) ? high : low) = middle;
    }
    int clean = 0;
    for (unsigned long limit = high - page; limit > 0; limit -= page) {
      const auto result = run_at(limit);
      if (result.status == 127) break;
      EXPECT_EQ(result.out, "") << data << ' ' << limit;
      EXPECT_TRUE(result.err == error("out of memory") ||
                  result.err == error("out of memory before reading the number of rounds") ||
                  (result.err.starts_with("runner-up: out of memory after reading ") &&
                   result.err.ends_with(" of 2 ratings\n")))
          << limit << ' ' << result.err;
      EXPECT_EQ(result.status, 1) << data << ' ' << limit;
      ++clean;
    }
    EXPECT_GT(clean, 0) << data;
  }
}

// The README's example, through a shell as typed there: how many ratings fit
// depends on the system's use of the address space, the rest does not.
TEST(CliMemory, TheReadmeExample) {
  const std::string command =
      "(ulimit -v 17000; { echo 25; yes 5 | head -n 33554432; } | " RUNNER_UP_PLAIN_EXE ")";
  const auto result = run_child("/bin/sh", {"-c", command}, {});
  const std::string start = "runner-up: out of memory after reading ";
  const std::string end = " of 33554432 ratings\n";
  ASSERT_TRUE(result.err.starts_with(start) && result.err.ends_with(end)) << result.err;
  const std::string count =
      result.err.substr(start.size(), result.err.size() - start.size() - end.size());
  ASSERT_FALSE(count.empty());
  EXPECT_EQ(count.find_first_not_of("0123456789"), std::string::npos) << count;
  EXPECT_LT(std::stoll(count), 33554432);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, 1);
}

TEST(CliMemory, ShortInputAfterAHugeHeaderNeedsLittleMemory) {
  child_options options;
  options.input = "30 1 2 3";
  options.address_space = 48UL << 20;
  const auto result = run_child(RUNNER_UP_PLAIN_EXE, {}, options);
  EXPECT_EQ(result.err.rfind("runner-up: participant 4: the rating is missing", 0), 0U)
      << result.err;
  EXPECT_EQ(result.status, 1);
}

}  // namespace
}  // namespace runner_up
