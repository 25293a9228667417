// A buffered reader of whitespace-separated int32 numbers from any byte source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "input/byte_source.h"
#include "input/parse.h"

namespace runner_up {

enum class token_status { ok, end_of_input, not_a_number, out_of_range };

class reader {
 public:
  static constexpr std::size_t default_capacity = std::size_t{1} << 18;
  // Smallest buffer that always holds a token carried over a refill: a sign,
  // one leading zero, and as much of the rest as a quote shows and one byte more.
  static constexpr std::size_t min_capacity = 64;
  // The first buffer for a source that cannot tell its size (a pipe, a
  // terminal): what a small input needs. Once a read fills it, the buffer
  // grows to the capacity asked for.
  static constexpr std::size_t unknown_size_capacity = std::size_t{1} << 14;
  // Bytes behind the data that may be read but never hold input; the first
  // of them is a sentinel that is neither a space nor a digit. All are kept
  // defined (zero), as are the front padding's, so that what a kernel reads
  // past the data never depends on what the memory held before.
  static constexpr std::size_t padding = 64;
  static_assert(padding >= short_parse_overread + 1);
  // Bytes before the data that may be read, never used: a block kernel loads
  // the sixteen bytes that end a number, which may start before the data.
  static constexpr std::size_t front_padding = 64;
  // Longest text quoted in an error message; longer texts end in "...".
  static constexpr std::size_t quote_limit = 32;
  static_assert(min_capacity > 2 + quote_limit + 1);

  // capacity: the largest buffer. The first holds what the source says it
  // holds (byte_source::size_hint) and room for a token carried over a
  // refill, never less than min_capacity, or unknown_size_capacity; it grows
  // to `capacity` once a read fills it.
  explicit reader(byte_source& source, std::size_t capacity = default_capacity);

  // Skips whitespace and reads one number; value is set only on ok. On
  // not_a_number or out_of_range the reader stays at the start of the
  // offending text, for quote(). Reads no further than it must: to the byte
  // after a number, or as far into bad text as its quote shows.
  token_status next(std::int32_t& value) { return next(value, parse_short_int32); }

  // next(), with a kernel's parser for a number in the place of
  // parse_short_int32, with its contract, but that it may take more.
  template <class Parse>
  token_status next(std::int32_t& value, Parse parse) {
    // *end_ is never a space, so the scan stops there at the latest.
    char* p = pos_;
    while (is_space(static_cast<unsigned char>(*p)))
      ++p;
    if (const char* number_end = parse(p, end_, value)) {
      pos_ = p + (number_end - p);
      return token_status::ok;
    }
    pos_ = p;
    return next_slow(value);
  }

  // Skips whitespace and reads one number, returning the quoted text of the
  // token as well (for the number of rounds, whose value is checked further).
  token_status next_quoted(std::int32_t& value, std::string& quoted);

  // The offending text that next() or next_quoted() stopped at, in double
  // quotes, escaped and shortened for a message: the number if it starts like
  // one, else up to the next space. In a number longer than quote_limit, a run
  // of more than four leading zeros shows as "0...". Reads nothing more.
  [[nodiscard]] std::string quote() const;

  // Hands the bytes read ahead of the reader's position back to the source,
  // where it can take them: the next reader of a file starts right there.
  // Once the end has been seen, nothing is ahead of a number just read.
  void give_back() noexcept;

  // Whether the input ended before it gave any byte at all.
  [[nodiscard]] bool nothing_read() const noexcept { return eof_ && !got_input_; }

  // The buffered bytes from the reader's position to the end of the data,
  // for the block scan, which reads them in place: `padding` bytes past
  // `end` and `front_padding` before the data may be read too.
  struct bytes {
    char* begin;
    const char* end;
  };
  // Always inline: the block loops then compile as when they read the
  // members (an inline call alone changed the AVX-512 loop's registers).
  [[nodiscard, gnu::always_inline]] bytes window() const noexcept { return {pos_, end_}; }

  // Moves the position to p, in the window: past the numbers taken there.
  [[gnu::always_inline]] void advance_to(const char* p) noexcept { pos_ += p - pos_; }

 private:
  // What a quote of the text at pos_ shows, from the bytes in the buffer.
  struct shown_text {
    bool number;
    std::string_view sign;
    std::size_t zeros;      // a number's leading zeros, those dropped included
    std::string_view rest;  // then its other digits, or all of other text
    bool complete;          // no byte still to come can change the quote
  };
  [[nodiscard]] shown_text shown() const noexcept;

  token_status next_slow(std::int32_t& value);
  // Reads until the token at pos_ is decided: a number whose end has been
  // seen, or bad text as far as its quote shows. pos_ stays at its start.
  token_status scan_token(std::int32_t& value, const char*& number_end);
  // Skips whitespace across refills; false at the end of the input.
  bool skip_space();
  // Keeps [pos_, end_), moves it to the front and reads more behind it.
  // Returns false at the end of the input.
  bool read_more();
  // Moves [pos_, end_) to the front of a buffer of full_capacity_.
  void grow();
  void shorten_leading_zeros();
  // A buffer of `capacity`, its front padding zeroed; the data not.
  [[nodiscard]] static std::unique_ptr<char[]> allocate(std::size_t capacity);
  void set_end(char* end) noexcept;

  byte_source& source_;
  std::size_t full_capacity_;
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  char* data_;  // buffer_ past the front padding
  char* pos_;
  char* end_;
  std::size_t dropped_zeros_ = 0;  // of the token at pos_, by shorten_leading_zeros
  bool eof_ = false;
  bool got_input_ = false;
  bool filled_ = false;  // the last read took all the room there was
};

}  // namespace runner_up
