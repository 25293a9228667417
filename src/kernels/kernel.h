// What a kernel is: the pieces that the block reader (block_scan.h) takes
// from it, and the kinds of kernel that the program knows.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace runner_up {

// What a whole-block kernel found in a block (see avx512_kernel::parse_block).
struct block_numbers {
  int count;                  // numbers that start in the block, or -1: read them one by one
  std::uint64_t ends;         // bits at the spaces that end them, inside the block
  int last_end;               // offset of the space after the last one, up to 79
  std::uint64_t after_space;  // 1 if the next block's first byte, if no space, starts a number
};

// How many bytes from `first` a kernel's parse_padded may read, whatever
// `last` is (see sse41_kernel::parse_padded).
inline constexpr std::size_t padded_parse_overread = 65;

// What parse_block gives for a block that must be read number by number.
inline constexpr block_numbers not_plain{-1, 0, 0, 0};

// What a kernel supplies to the block reader: a parser for one number, and,
// if it reads 64-byte blocks, a mask of a block's spaces. One that parses
// whole blocks supplies parse_block too (see avx512_kernel).
template <class K>
concept whole_block_pieces = requires(const char* p, std::uint64_t after_space, std::int32_t* out) {
  { K::parse_block(p, after_space, out) }
  noexcept->std::same_as<block_numbers>;
  // How many bytes from the block's start must be data, and how many it
  // reads, the rest from the reader's padding.
  { K::block_reach } -> std::convertible_to<std::ptrdiff_t>;
  { K::block_reads } -> std::convertible_to<std::ptrdiff_t>;
};

template <class K>
concept block_pieces = requires(const char* p) {
  { K::spaces(p) }
  noexcept->std::same_as<std::uint64_t>;
  { K::whole_blocks } -> std::convertible_to<bool>;
}
&&(!K::whole_blocks || whole_block_pieces<K>);

template <class K>
concept kernel_pieces = requires(const char* p, const char* last, std::int32_t& value) {
  { K::name } -> std::convertible_to<std::string_view>;
  { K::supported() }
  noexcept->std::same_as<bool>;
  { K::parse(p, last, value) }
  noexcept->std::same_as<const char*>;
  { K::blocks } -> std::convertible_to<bool>;
}
&&(!K::blocks || block_pieces<K>);

enum class kernel { scalar, sse41, avx2, avx512 };

}  // namespace runner_up
