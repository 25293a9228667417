// A whole-block kernel's parse_block, written once: the masks' checks and
// the short ways in one order, each kernel supplying its masks, its
// converters and the short ways it has (see avx2.h, avx512.h).
#pragma once

#include <bit>
#include <cstdint>

#include "kernels/generic/block_masks.h"
#include "kernels/kernel.h"

namespace runner_up {

// What a kernel's block reader B supplies to read_whole_block, for one block
// whose masks it has made:
// - B::digits_and_spaces: the block holds nothing else (its copy leaves the
//   signs out); B::spaced: only numbers that a space ends are taken
//   (parse_spaced_block), so no packed ones;
// - B::line_ways, with digits_and_spaces: four_digit_lines(masks, values)
//   and four_digit_pair_lines(masks, values), the offset of the last
//   number's end or 0 where the block is not of that shape, and
//   one_digit_lines(masks, values), whether it is (each converts the block
//   when it is), tried from the spaces and digits alone;
// - signs(starts): the signs that start a number; next_digits(): the digit
//   mask of the sixteen bytes after the block; next_spaces() where spaced;
// - one_digit_numbers(masks, values), sign_digit_pairs(masks, values) and,
//   with B::four_digits_apart_way, four_digits_apart(masks, values) (false
//   where the kernel cannot take that block so): the short ways after the
//   block's masks are checked;
// - numbers(masks, shape, signs, count, values): every other block, false
//   where a number is out of range or too long for the kernel.
// The members carry the kernel's target: they are inlined where this is,
// in a function compiled for it.
template <class B>
[[gnu::always_inline]] inline block_numbers read_whole_block(B& block, const block_masks& masks,
                                                             std::int32_t* values) noexcept {
  const std::uint64_t starts = masks.starts;
  if (starts == 0) return masks.none();
  const int count = std::popcount(starts);
  if constexpr (B::digits_and_spaces && B::line_ways) {
    // Each number ends four or one bytes after its start (one that runs on
    // shifts out): the ends from the starts alone.
    if (const int end = block.four_digit_lines(masks, values); end != 0) {
      return {count, starts << 4, end, masks.last_space_bit()};
    }
    if (block.one_digit_lines(masks, values)) {
      return {count, starts << 1, 63 + static_cast<int>(starts >> 63), masks.last_space_bit()};
    }
    if (const int end = block.four_digit_pair_lines(masks, values); end != 0) {
      return {count, starts << 4, end, masks.last_space_bit()};
    }
  }
  std::uint64_t signs = 0;
  block_shape shape;
  if constexpr (B::digits_and_spaces) {
    shape = masks.classify_digits_and_spaces(block.next_digits());
  } else {
    signs = block.signs(starts);
    // The block's own bytes first, which classify looks at again: a block
    // that they break needs no look at the next one. AVX2's counts fell by
    // up to 1.3% of the other order's (one cell rose 0.6%).
    if (!masks.only_numbers(signs)) return not_plain;
    shape = masks.classify(signs, block.next_digits());
  }
  if (shape.kind == block_kind::read_singly) return not_plain;
  if constexpr (B::spaced) {
    // A number that runs on must end at a space there.
    if (shape.runs_on && (block.next_spaces() >> shape.rest & 1) == 0) return not_plain;
  }
  if (masks.one_digit_each(signs, shape.ends, shape.runs_on, shape.rest)) {
    block.one_digit_numbers(masks, values);
    return {count, shape.ends, shape.last_end, shape.after_end};
  }
  if constexpr (B::four_digits_apart_way) {
    if (masks.four_digits_apart(signs, shape.ends, shape.runs_on, shape.rest) &&
        block.four_digits_apart(masks, values)) {
      return {count, shape.ends, shape.last_end, shape.after_end};
    }
  }
  if constexpr (!B::digits_and_spaces && !B::spaced) {
    if (masks.one_signed_digit_each(signs, shape.rest)) {
      block.sign_digit_pairs(masks, values);
      return {count, shape.ends, shape.last_end, shape.after_end};
    }
  }
  if (!block.numbers(masks, shape, signs, count, values)) return not_plain;
  return {count, shape.ends, shape.last_end, shape.after_end};
}

}  // namespace runner_up
