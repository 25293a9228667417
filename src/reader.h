// A buffered reader of whitespace-separated int32 numbers from any byte source.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "parse.h"

namespace runner_up {

// Where the bytes come from. read() returns 0 only at the end of the input and
// throws std::system_error when the source fails.
class byte_source {
 public:
  virtual ~byte_source() = default;
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

// A file descriptor, read with read(2). It is not closed here.
class fd_source final : public byte_source {
 public:
  // On a pipe, asks for a larger pipe buffer: the writer then runs ahead
  // further and each read brings more, with fewer switches between the two.
  explicit fd_source(int fd) noexcept;
  std::size_t read(char* buffer, std::size_t size) override;

 private:
  int fd_;
};

// Bytes in memory, handed out at most `chunk` at a time so that tests can
// place the refills where they like.
class memory_source final : public byte_source {
 public:
  explicit memory_source(std::string_view bytes, std::size_t chunk = SIZE_MAX) noexcept
      : rest_(bytes), chunk_(chunk == 0 ? 1 : chunk) {}
  std::size_t read(char* buffer, std::size_t size) override;

 private:
  std::string_view rest_;
  std::size_t chunk_;
};

enum class token_status { ok, end_of_input, not_a_number, out_of_range };

class reader {
 public:
  static constexpr std::size_t default_capacity = std::size_t{1} << 18;
  // Smallest buffer that always holds a token carried over a refill: a sign,
  // the leading zeros kept for quoting, ten digits and the byte after them.
  static constexpr std::size_t min_capacity = 64;
  // Bytes behind the data that may be read but never hold input; the first
  // of them is a sentinel that is neither a space nor a digit.
  static constexpr std::size_t padding = 64;
  static_assert(padding >= short_parse_overread + 1);
  // Bytes before the data that may be read, never used: a block kernel loads
  // the sixteen bytes that end a number, which may start before the data.
  static constexpr std::size_t front_padding = 64;
  // Longest text quoted in an error message; longer texts end in "...".
  static constexpr std::size_t quote_limit = 32;

  explicit reader(byte_source& source, std::size_t capacity = default_capacity);

  // Skips whitespace and reads one number; value is set only on ok. On
  // not_a_number or out_of_range the reader stays at the start of the
  // offending text, for quote().
  token_status next(std::int32_t& value) {
    // *end_ is never a space, so the scan stops there at the latest.
    char* p = pos_;
    while (is_space(static_cast<unsigned char>(*p)))
      ++p;
    if (const char* number_end = parse_short_int32(p, end_, value)) {
      pos_ = p + (number_end - p);
      return token_status::ok;
    }
    pos_ = p;
    return next_slow(value);
  }

  // Reads up to `count` numbers, handing each to sink(value), and stops at the
  // first that fails, returning its status. Reads nothing after the last one.
  // Kernel supplies parse() and spaces() (see scalar_kernel); instantiated in
  // a function compiled for the kernel's instruction set, all of it inlines.
  template <class Kernel, class Sink>
  [[gnu::always_inline]] token_status read_many(std::int64_t count, Sink& sink) {
    while (count > 0) {
      if (end_ - pos_ > block_size) {
        if constexpr (Kernel::whole_blocks) {
          count = read_whole_blocks<Kernel>(count, sink);
        } else {
          count = read_blocks<Kernel>(count, sink);
        }
        if (count == 0) break;
      }
      // Whatever the blocks leave, one number at a time: a buffer's tail,
      // numbers that touch other text, errors, refills.
      std::int32_t value = 0;
      const token_status status = next(value);
      if (status != token_status::ok) return status;
      sink(value);
      --count;
    }
    return token_status::ok;
  }

  // Skips whitespace and reads one number, returning the quoted text of the
  // token as well (for the number of rounds, whose value is checked further).
  token_status next_quoted(std::int32_t& value, std::string& quoted);

  // The text at the reader's position in double quotes, escaped and shortened
  // for a message: the number if it starts like one, else up to the next space.
  [[nodiscard]] std::string quote();

 private:
  static constexpr std::ptrdiff_t block_size = 64;

  // The fast path of read_many. A mask of the spaces in 64 bytes gives the
  // start of every number in them at once, so each number is parsed without
  // waiting for the one before it to be measured. Takes only numbers that a
  // space follows and leaves the rest, from their start, to next(). Returns
  // how many are still to read.
  template <class Kernel, class Sink>
  [[gnu::always_inline]] std::int64_t read_blocks(std::int64_t count, Sink& sink) {
    const char* block = pos_;
    const char* taken = pos_;       // the end of the last number taken
    std::uint64_t after_space = 1;  // the byte before pos_ ends no number
    while (end_ - block >= block_size) {
      if (!read_each<Kernel>(block, after_space, count, sink, taken)) return count;
      if (count == 0) break;
      block += block_size;
    }
    pos_ += taken - pos_;
    return count;
  }

  // read_blocks for kernels that parse all numbers of a block at once. The
  // values of up to `batch` numbers are collected and then handed over, out
  // of the inner loop: a call there would cost the vector registers every
  // block. A block with anything else in it goes number by number.
  template <class Kernel, class Sink>
  [[gnu::always_inline]] std::int64_t read_whole_blocks(std::int64_t count, Sink& sink) {
    constexpr int batch = 256;
    std::int32_t pending[static_cast<std::size_t>(batch + block_size / 2 + 8)];
    const char* block = pos_;
    const char* taken = pos_;
    std::uint64_t after_space = 1;
    while (end_ - block >= Kernel::block_reach) {
      int held = 0;
      bool plain = true;
      do {
        const block_numbers found = Kernel::parse_block(block, after_space, pending + held);
        if (found.count < 0) {
          plain = false;
          break;
        }
        after_space = found.after_space;
        if (count <= found.count) {
          taken = block + (count == found.count ? found.last_end : nth_end(found.ends, count));
          held += static_cast<int>(count);
          count = 0;
          break;
        }
        held += found.count;
        count -= found.count;
        if (found.count > 0) taken = block + found.last_end;
        block += block_size;
      } while (held < batch && end_ - block >= Kernel::block_reach);
      hand_over(sink, pending, held);
      if (count == 0) break;
      if (!plain) {
        if (!read_each<Kernel>(block, after_space, count, sink, taken)) return count;
        if (count == 0) break;
        block += block_size;
      }
    }
    pos_ += taken - pos_;
    return count;
  }

  // The offset of the count-th set bit of ends: where the count-th number of
  // a block ends, when fewer than all of them are wanted.
  [[nodiscard]] static int nth_end(std::uint64_t ends, std::int64_t count) noexcept {
    for (std::int64_t i = 1; i < count; ++i)
      ends &= ends - 1;
    return std::countr_zero(ends);
  }

  // The bits of the bytes in a block that start a number: not spaces, after a
  // space. after_space says whether the byte before the block is one, and
  // comes back saying it of the block's last byte.
  template <class Kernel>
  [[gnu::always_inline]] static std::uint64_t starts_in(const char* block,
                                                        std::uint64_t& after_space) {
    const std::uint64_t spaces = Kernel::spaces(block);
    const std::uint64_t starts = ~spaces & (spaces << 1 | after_space);
    after_space = spaces >> 63;
    return starts;
  }

  // The numbers that start in a block, one at a time (after_space as for
  // starts_in). False, with pos_ at its start, at a number that is not plain
  // or that no space follows.
  template <class Kernel, class Sink>
  [[gnu::always_inline]] bool read_each(const char* block, std::uint64_t& after_space,
                                        std::int64_t& count, Sink& sink, const char*& taken) {
    for (std::uint64_t starts = starts_in<Kernel>(block, after_space); starts != 0;
         starts &= starts - 1) {
      const char* const start = block + std::countr_zero(starts);
      std::int32_t value = 0;
      const char* const number_end = Kernel::parse(start, end_, value);
      if (number_end == nullptr || !is_space(static_cast<unsigned char>(*number_end))) {
        pos_ += start - pos_;
        return false;
      }
      sink(value);
      taken = number_end;
      if (--count == 0) break;
    }
    return true;
  }

  // A sink may take a batch at once, through a call that need not be inlined.
  template <class Sink>
  [[gnu::always_inline]] static void hand_over(Sink& sink, const std::int32_t* values, int count) {
    if constexpr (requires { sink.many(values, count); }) {
      sink.many(values, count);
    } else {
      for (int i = 0; i < count; ++i)
        sink(values[i]);
    }
  }

  token_status next_slow(std::int32_t& value);
  // Skips whitespace across refills; false at the end of the input.
  bool skip_space();
  // Keeps [pos_, end_), moves it to the front and reads more behind it.
  // Returns false at the end of the input.
  bool read_more();
  // Makes at least `count` bytes available at pos_ unless the input ends first.
  void fill_at_least(std::size_t count);
  void shorten_leading_zeros();
  void set_end(char* end) noexcept {
    end_ = end;
    *end_ = '\0';
  }

  byte_source& source_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  char* data_;  // buffer_ past the front padding
  char* pos_;
  char* end_;
  bool eof_ = false;
};

// Double-quotes text for a message: bytes outside printable ASCII as \xHH,
// and " and \ behind a backslash.
[[nodiscard]] std::string quote_text(std::string_view text, bool shortened);

}  // namespace runner_up
