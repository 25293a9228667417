// The mask logic of the whole-block kernels, on its own: the same in every
// build, whatever SIMD the processor has.
#include "kernels/generic/block_masks.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <ostream>
#include <string>

#include "block_masks_check.h"

namespace runner_up {
namespace {

TEST(BlockMasks, AgreeWithAByteByByteReading) {
  EXPECT_EQ(testing::compare_random_blocks(17, 300000), "");
}

// Blocks that each turn on one quantity. The text is the block and the
// sixteen bytes after it, padded with spaces.
struct masks_case {
  const char* name;
  std::string text;
  bool after_space;
  int count;
  int last_end;
  bool only_numbers;
  bool next_fits;
  bool one_digit_each;
};

void PrintTo(const masks_case& c, std::ostream* os) {
  *os << c.name;
}

class BlockMasksTable : public ::testing::TestWithParam<masks_case> {};

TEST_P(BlockMasksTable, CountEndsAndChecks) {
  const masks_case& c = GetParam();
  std::string text = c.text;
  text.resize(testing::masked_bytes, ' ');
  // The table's own expectations, then every quantity byte by byte.
  const block_masks m(testing::mask_of(text, 0, 64, testing::space_at), c.after_space ? 1 : 0);
  const std::uint64_t digits = testing::mask_of(text, 0, 64, testing::digit_at);
  const std::uint64_t signs = testing::mask_of(text, 0, 64, testing::sign_at) & m.starts;
  const auto rest = block_masks::rest(
      static_cast<std::uint32_t>(testing::mask_of(text, 64, 16, testing::space_at)));
  const auto next_digits =
      static_cast<std::uint32_t>(testing::mask_of(text, 64, 16, testing::digit_at));
  EXPECT_EQ(std::popcount(m.starts), c.count);
  EXPECT_EQ(m.last_end(m.ends(), rest), c.last_end);
  EXPECT_EQ(m.only_numbers(digits, signs), c.only_numbers);
  EXPECT_EQ(!block_masks::last_sign_alone(signs, next_digits) &&
                !block_masks::run_on_breaks(m.runs_on(), rest, next_digits),
            c.next_fits);
  EXPECT_EQ(m.one_digit_each(signs, m.ends(), m.runs_on(), rest), c.one_digit_each);
  EXPECT_EQ(testing::compare_block(text, c.after_space), "");
}

std::string repeat(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i)
    out += s;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockMasksTable,
    ::testing::Values(
        masks_case{"lone_digits", repeat("7 ", 32), true, 32, 63, true, true, true},
        // The first byte goes on a number of the block before: not a start.
        masks_case{"lone_digits_after_a_number", repeat("7 ", 32), false, 31, 63, true, true, true},
        masks_case{"what_goes_on_is_not_looked_at", "x " + repeat("7 ", 31), false, 31, 63, true,
                   true, true},
        // Lone bytes, whatever they are: only_numbers tells digits from the rest.
        masks_case{"not_a_digit", "x " + repeat("7 ", 31), true, 32, 63, false, true, true},
        masks_case{"sign_then_space", "+ " + repeat("7 ", 31), true, 32, 63, false, true, false},
        masks_case{"digit_then_sign", "7+ " + repeat("7 ", 30) + " ", true, 31, 62, false, true,
                   false},
        masks_case{"signed_numbers", repeat("-12 +3 ", 9) + "1", true, 19, 64, true, true, false},
        masks_case{"runs_on_fifteen_digits",
                   std::string(60, ' ') + "1234" + std::string(15, '5') + " ", true, 1, 79, true,
                   true, false},
        masks_case{"runs_on_sixteen_digits", std::string(60, ' ') + "1234" + std::string(16, '5'),
                   true, 1, 80, true, false, false},
        masks_case{"runs_on_into_a_letter", std::string(60, ' ') + "1234" + "5x ", true, 1, 66,
                   true, false, false},
        masks_case{"lone_digit_at_the_end", repeat("7 ", 31) + " 7", true, 32, 64, true, true,
                   true},
        masks_case{"lone_digit_running_on", repeat("7 ", 31) + " 78", true, 32, 65, true, true,
                   false},
        masks_case{"sign_at_the_end", repeat("7 ", 31) + " -5", true, 32, 65, true, true, false},
        masks_case{"sign_at_the_end_alone", repeat("7 ", 31) + " - ", true, 32, 64, true, false,
                   false}),
    [](const ::testing::TestParamInfo<masks_case>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace runner_up
