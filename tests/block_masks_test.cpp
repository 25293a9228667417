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
  bool after_end;
  int count;
  int last_end;
  bool only_numbers;
  bool next_fits;
  bool one_digit_each;
  bool one_signed_digit_each = false;
  std::uint64_t next_after_end = 1;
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
  const block_masks m(testing::mask_of(text, 0, 64, testing::space_at),
                      testing::mask_of(text, 0, 64, testing::digit_at), c.after_end ? 1 : 0);
  const std::uint64_t signs = testing::mask_of(text, 0, 64, testing::sign_at) & m.starts;
  const auto next_digits =
      static_cast<std::uint32_t>(testing::mask_of(text, 64, 16, testing::digit_at));
  const auto rest = block_masks::rest(next_digits);
  EXPECT_EQ(std::popcount(m.starts), c.count);
  EXPECT_EQ(m.last_end(m.ends(), rest), c.last_end);
  EXPECT_EQ(m.only_numbers(signs), c.only_numbers);
  EXPECT_EQ(!block_masks::last_sign_alone(signs, next_digits) &&
                !block_masks::run_on_breaks(m.runs_on(), rest),
            c.next_fits);
  EXPECT_EQ(m.one_digit_each(signs, m.ends(), m.runs_on(), rest), c.one_digit_each);
  EXPECT_EQ(m.one_signed_digit_each(signs, rest), c.one_signed_digit_each);
  const block_shape shape = m.classify(signs, next_digits);
  EXPECT_EQ(shape.kind == block_kind::plain, c.only_numbers && c.next_fits);
  if (c.only_numbers && c.next_fits) {
    EXPECT_EQ(m.next_after_end(next_digits), c.next_after_end);
    EXPECT_EQ(shape.last_end, c.last_end);
    EXPECT_EQ(shape.after_end, c.next_after_end);
  }
  EXPECT_EQ(testing::compare_block(text, c.after_end), "");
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
        masks_case{"not_a_digit", "x " + repeat("7 ", 31), true, 32, 63, false, true, false},
        masks_case{"sign_then_space", "+ " + repeat("7 ", 31), true, 32, 63, false, true, false},
        // A sign after a digit starts a number, even alone.
        masks_case{"digit_then_sign", "7+ " + repeat("7 ", 30) + " ", true, 32, 62, false, true,
                   false},
        masks_case{"signed_numbers", repeat("-12 +3 ", 9) + "1", true, 19, 64, true, true, false},
        masks_case{"runs_on_fifteen_digits",
                   std::string(60, ' ') + "1234" + std::string(15, '5') + " ", true, 1, 79, true,
                   true, false, false, 0},
        masks_case{"runs_on_sixteen_digits", std::string(60, ' ') + "1234" + std::string(16, '5'),
                   true, 1, 80, true, false, false},
        // The number ends at the letter, which is the next block's to find.
        masks_case{"runs_on_into_a_letter", std::string(60, ' ') + "1234" + "5x ", true, 1, 65,
                   true, true, false, false, 0},
        masks_case{"lone_digit_at_the_end", repeat("7 ", 31) + " 7", true, 32, 64, true, true,
                   true},
        masks_case{"lone_digit_running_on", repeat("7 ", 31) + " 78", true, 32, 65, true, true,
                   false, false, 0},
        masks_case{"sign_at_the_end", repeat("7 ", 31) + " -5", true, 32, 65, true, true, false,
                   false, 0},
        masks_case{"sign_at_the_end_alone", repeat("7 ", 31) + " - ", true, 32, 64, true, false,
                   false},
        // Packed: a sign ends the number before it and starts the next.
        masks_case{"packed_from_the_first_byte", repeat("+3-5", 16) + "+", true, 32, 64, true, true,
                   false, true},
        masks_case{"packed_from_the_second_byte", "3" + repeat("-5+7", 16) + "+", false, 32, 65,
                   true, true, false, true, 0},
        // Only after the end of a number is a sign in the first byte a start.
        masks_case{"packed_inside_a_number", "+3" + repeat("-5+7", 15) + "-1+", false, 31, 64, true,
                   true, false},
        masks_case{"packed_after_a_space", " " + repeat("-5+7", 15) + "-1+2", false, 32, 65, true,
                   true, false, true, 0},
        masks_case{"packed_running_on", repeat("+3-5", 15) + "+1-2" + "3+", true, 32, 65, true,
                   true, false, false, 0},
        masks_case{"packed_sign_at_the_end_alone", "3" + repeat("-5+7", 15) + "-5+ ", false, 32, 64,
                   true, false, false},
        masks_case{"packed_longer_numbers", repeat("+12-345+6", 7) + "-7", true, 22, 65, true, true,
                   false, false, 0},
        masks_case{"mixed", repeat("5-7 +3 12-4 ", 5) + "1-2+3", true, 28, 65, true, true, false,
                   false, 0},
        // Starts every other byte, but the first is a number of two digits without a sign.
        masks_case{"unsigned_first", "53" + repeat("-1+2", 15) + "-3", true, 32, 64, true, true,
                   false, false},
        masks_case{"two_signs", repeat("5-7 ", 8) + "5+-7" + repeat(" 1", 14), true, 32, 64, false,
                   true, false},
        masks_case{"digit_then_letter", repeat("5-7 ", 8) + "5x7" + repeat(" 1", 14) + " ", true,
                   32, 63, false, true, false},
        // A number without a sign first, then every other byte a sign: one start more than
        // a block of one-digit numbers has.
        masks_case{"thirty_three_numbers", "5" + repeat("-5", 31) + "+5", true, 33, 65, true, true,
                   false, false, 0}),
    [](const ::testing::TestParamInfo<masks_case>& param) {
      return std::string(param.param.name);
    });

}  // namespace
}  // namespace runner_up
