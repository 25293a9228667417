// Fuzz target: any bytes through the reader and the whole question, checked
// against an independent model. The first byte picks how the bytes arrive.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../chunked_source.h"
#include "../model.h"
#include "input/reader.h"
#include "read/read_tournament.h"

namespace {

using runner_up::token_status;

// Aborts on a broken property, which the fuzzer sees as a crash and keeps the input for. Unlike
// `assert`, it also works in builds with `NDEBUG`.
void require(bool condition, const char* what, const std::string& detail = {}) {
  if (condition) return;
  std::fprintf(stderr, "property violated: %s %s\n", what, detail.c_str());
  std::abort();
}

// ---- The model: the token rules and the rounds, written plainly ----

bool model_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// `value` counts only when `status` is `ok`; the failing returns leave it at 0.
struct model_token {
  token_status status;
  std::int32_t value = 0;
};

// Skips white space, then takes one token. `pos` moves past the token only on `ok`; on a failure
// it stays at the token's first character, sign included.
model_token model_next(std::string_view text, std::size_t& pos) {
  while (pos < text.size() && model_space(text[pos]))
    ++pos;
  if (pos == text.size()) return {token_status::end_of_input};
  std::size_t p = pos;
  bool negative = false;
  // At most one sign is taken, so "+-5" has no digits after its sign and is not a number.
  if (text[p] == '+' || text[p] == '-') negative = text[p++] == '-';
  std::int64_t magnitude = 0;
  std::size_t digits = 0;
  for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p, ++digits) {
    magnitude = magnitude * 10 + (text[p] - '0');
    // Stays in 64 bits for any count of digits: 2147483649 * 10 + 9 still fits and is cut back
    // again. 2147483648 itself is kept, since with a minus it is the lowest valid value.
    if (magnitude > 2147483648LL) magnitude = 2147483649LL;  // saturate: only range matters
  }
  if (digits == 0) return {token_status::not_a_number};
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < -2147483648LL || value > 2147483647LL) return {token_status::out_of_range};
  // A number ends at the first non-digit, with no separator needed: "12abc" gives 12, and the next
  // call fails at "abc".
  pos = p;
  return {token_status::ok, static_cast<std::int32_t>(value)};
}

struct model_verdict {
  bool ok = false;
  std::int32_t runner_up = 0;
  std::string failed_at;  // what the error message must name
  std::size_t end = 0;    // of the last rating
  runner_up::errc code = runner_up::errc::none;
  std::int32_t participant = 0;
};

// `ok` shares the range codes because a rounds count such as 31 parses well and is still refused
// by `model`.
runner_up::errc code_of(token_status status, bool rounds) {
  using runner_up::errc;
  switch (status) {
    case token_status::end_of_input:
      return rounds ? errc::rounds_missing : errc::rating_missing;
    case token_status::not_a_number:
      return rounds ? errc::rounds_not_a_number : errc::rating_not_a_number;
    case token_status::ok:
    case token_status::out_of_range:
      break;
  }
  return rounds ? errc::rounds_out_of_range : errc::rating_out_of_range;
}

model_verdict model(std::string_view text) {
  std::size_t pos = 0;
  const model_token rounds = model_next(text, pos);
  if (rounds.status != token_status::ok || rounds.value < 1 || rounds.value > 30) {
    return {false, 0, "the number of rounds", 0, code_of(rounds.status, true), 0};
  }
  // Up to 2^30 ratings may be announced by a few bytes of text, so the vector grows as ratings are
  // found and nothing is reserved up front.
  const std::int64_t total = std::int64_t{1} << rounds.value;
  std::vector<std::int32_t> ratings;
  for (std::int64_t i = 0; i < total; ++i) {
    const model_token t = model_next(text, pos);
    if (t.status != token_status::ok) {
      const auto number = static_cast<std::int32_t>(i + 1);
      // The colon ends the number, so "participant 1:" can't match a message about participant 12.
      return {false, 0, "participant " + std::to_string(number) + ":", 0, code_of(t.status, false),
              number};
    }
    ratings.push_back(t.value);
  }
  return {true, runner_up::testing::model_runner_up(ratings), {}, pos};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // Chunks of 1 to 23 bytes, and the top bit picks the capacity: 0x80 gives 1 + 128 % 23 = 14
  // bytes with the smallest buffer.
  const std::size_t chunk = 1 + data[0] % 23;
  const std::size_t capacity = (data[0] & 0x80) != 0 ? runner_up::reader::min_capacity : 4096;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  // The reader alone: the same numbers and the same first failure as the
  // model, and a quote that does not depend on where the refills fell.
  {
    runner_up::testing::chunked_source source(text, chunk);
    runner_up::reader in(source, capacity);
    runner_up::memory_source whole_source(text);
    runner_up::reader whole(whole_source, text.size());
    std::size_t pos = 0;
    for (;;) {
      std::int32_t value = 0;
      const token_status got = in.next(value);
      const model_token want = model_next(text, pos);
      require(got == want.status, "reader status");
      std::int32_t whole_value = 0;
      // Called on every pass, before the status is looked at, so that both readers stay at the
      // same token.
      require(whole.next(whole_value) == got, "reader status with one refill");
      if (got != token_status::ok) {
        // At the end of input there is no token to quote.
        if (got != token_status::end_of_input) {
          const std::string quoted = in.quote();
          // Two quotation marks and at least one character between them.
          require(quoted.size() >= 3 && quoted.front() == '"', "quote", quoted);
          require(quoted == whole.quote(), "quote depends on the refills", quoted);
        }
        break;
      }
      require(value == want.value && whole_value == value, "reader value");
    }
  }

  // The whole question, with every kernel.
  const model_verdict want = model(text);
  // Reading uses up a source, so each kernel gets a fresh one.
  for (const runner_up::kernel_entry* k : runner_up::available_kernels()) {
    runner_up::testing::chunked_source source(text, chunk);
    const runner_up::verdict got = runner_up::read_tournament(source, capacity, k->kind);
    if (want.ok) {
      require(got.message.empty() && got.code == runner_up::errc::none, "unexpected error",
              got.message);
      require(got.runner_up == want.runner_up, "wrong runner-up");
      // For "1 3 5 x" the last rating ends at offset 5, and " x" must still be there to read.
      require(runner_up::testing::rest_of(source) == text.substr(want.end),
              "what follows the last rating is lost");
    } else {
      require(!got.message.empty(), "no error for bad input");
      require(got.message.find('\n') == std::string::npos, "error spans lines", got.message);
      // `rfind` from position 0 can match only at the start, so this asks for a prefix.
      require(got.message.rfind(want.failed_at, 0) == 0, "error names the wrong place",
              got.message);
      require(got.code == want.code, "wrong error code", got.message);
      require(got.participant == want.participant, "wrong participant", got.message);
    }
  }
  return 0;
}
