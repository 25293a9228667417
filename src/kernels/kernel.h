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
  int count;                // numbers that start in the block, or -1: read them one by one
  std::uint64_t ends;       // bits at the bytes that end them (no digit), inside the block
  int last_end;             // offset of the byte after the last one, up to 79
  std::uint64_t after_end;  // 1 if the next block's first byte, if no space, starts a number
};

// How many bytes from `first` a kernel's parse_padded may read, whatever
// `last` is (see sse41_kernel::parse_padded).
inline constexpr std::size_t padded_parse_overread = 65;

// Where a kernel's read_padded stopped: the end of the last number taken,
// and the end of the values written.
struct padded_read {
  const char* taken;
  std::int32_t* out;
};

// What parse_block gives for a block that must be read number by number.
inline constexpr block_numbers not_plain{-1, 0, 0, 0};

// The optional hooks, one concept each for its shape. A kernel says which it
// supplies with a flag each (with_read_runs, ...), and kernel_pieces holds
// every flag to its hook both ways: a hook claimed but absent or misspelt, or
// one present but not claimed, fails to compile, where without the contract
// it would compile and take the slow way. Shared code asks has_HOOK<K>.

// Where a hook that takes a sink is checked: a sink of single values.
struct probe_sink {
  void operator()(std::int32_t value);
};

// A call that out_of_line is checked with.
struct probe_call {
  bool operator()() const;
};

// Runs of short numbers from `pos`, up to `count` of them, handed to the
// sink; returns how many numbers then to read one at a time before the runs
// are tried again (see short_runs.h).
template <class K>
concept read_runs_hook = requires(char*& pos, const char* end, std::int64_t& count,
                                  probe_sink& sink) {
  { K::read_runs(pos, end, count, sink) } -> std::same_as<std::int64_t>;
};

// Zero-padded numbers one after another (see padded_numbers.h), which the
// block reader asks first where its blocks or the runs miss.
template <class K>
concept read_padded_hook = requires(const char* taken, const char* end, std::int64_t most,
                                    std::int32_t* out) {
  { K::read_padded(taken, end, most, out) } -> std::same_as<padded_read>;
};

// One number with any leading zeros, for the numbers that the blocks leave
// (see sse41_kernel::parse_padded).
template <class K>
concept parse_padded_hook = requires(const char* p, const char* last, std::int32_t& value) {
  { K::parse_padded(p, last, value) }
  noexcept->std::same_as<const char*>;
};

// A smaller parse_block for numbers that spaces alone end, which the block
// scan runs in a loop of its own until a block needs parse_block, and the
// call that looks at such a block out of line (see avx512_kernel).
template <class K>
concept parse_spaced_block_hook = requires(const char* p, std::uint64_t after_end,
                                           std::int32_t* out, const probe_call& call) {
  { K::parse_spaced_block(p, after_end, out) }
  noexcept->std::same_as<block_numbers>;
  { K::out_of_line(call) } -> std::same_as<bool>;
};

template <class K>
concept has_read_runs = K::with_read_runs && read_runs_hook<K>;
template <class K>
concept has_read_padded = K::with_read_padded && read_padded_hook<K>;
template <class K>
concept has_parse_padded = K::with_parse_padded && parse_padded_hook<K>;
template <class K>
concept has_parse_spaced_block = K::with_parse_spaced_block && parse_spaced_block_hook<K>;

// Each flag true exactly where its hook is; parse_spaced_block only in a
// kernel that reads whole blocks, where the block scan asks for it.
template <class K>
concept read_runs_claimed = K::with_read_runs == read_runs_hook<K>;
template <class K>
concept read_padded_claimed = K::with_read_padded == read_padded_hook<K>;
template <class K>
concept parse_padded_claimed = K::with_parse_padded == parse_padded_hook<K>;
template <class K>
concept parse_spaced_block_claimed = K::with_parse_spaced_block == parse_spaced_block_hook<K>;
template <class K>
concept parse_spaced_block_read = !K::with_parse_spaced_block || (K::blocks && K::whole_blocks);

template <class K>
concept hook_flags = requires {
  { K::with_read_runs } -> std::convertible_to<bool>;
  { K::with_read_padded } -> std::convertible_to<bool>;
  { K::with_parse_padded } -> std::convertible_to<bool>;
  { K::with_parse_spaced_block } -> std::convertible_to<bool>;
};

template <class K>
concept hooks_claimed = hook_flags<K> && read_runs_claimed<K> && read_padded_claimed<K> &&
    parse_padded_claimed<K> && parse_spaced_block_claimed<K> && parse_spaced_block_read<K>;

// What a kernel supplies to the block reader: a parser for one number, and,
// if it reads 64-byte blocks, a mask of a block's spaces. One that parses
// whole blocks supplies parse_block too (see avx512_kernel).
template <class K>
concept whole_block_pieces = requires(const char* p, std::uint64_t after_end, std::int32_t* out) {
  { K::parse_block(p, after_end, out) }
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
&&(!K::blocks || block_pieces<K>)&&hooks_claimed<K>;

enum class kernel { scalar, sse41, avx2, avx512 };

}  // namespace runner_up
