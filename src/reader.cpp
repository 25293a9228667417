/*
 * Supplies bytes from a descriptor or from memory and turns them into int32 numbers, including
 * those split between two reads. Unread bytes lie in [pos_, end_), followed by a '\0' that stops
 * scans. When a token may continue past end_, next_slow has read_more move it to the front of the
 * buffer and add bytes behind it, then parses it again from its start.
 */
#include "reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace runner_up {

namespace {

[[nodiscard]] bool is_sign(char c) noexcept {
  return c == '+' || c == '-';
}

}  // namespace

fd_source::fd_source(int fd) noexcept : fd_(fd) {
#ifdef F_SETPIPE_SZ
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) {
    // Only a wish: the system's limit for unprivileged users may refuse it.
    (void)::fcntl(fd, F_SETPIPE_SZ, 1 << 20);
  }
#endif
}

std::size_t fd_source::read(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    // A signal that interrupts the call before any data arrives is no failure, so the read is
    // tried again.
    if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "read");
  }
}

std::size_t memory_source::read(char* buffer, std::size_t size) {
  // chunk_ is at least 1, so for a nonzero size the count is 0 only once the bytes are used up.
  const std::size_t count = std::min({size, chunk_, rest_.size()});
  std::memcpy(buffer, rest_.data(), count);
  rest_.remove_prefix(count);
  return count;
}

// make_unique zeroes the buffer, so *end_ is already '\0' when next() scans before the first fill.
reader::reader(byte_source& source, std::size_t capacity)
    : source_(source),
      capacity_(std::max(capacity, min_capacity)),
      buffer_(std::make_unique<char[]>(front_padding + capacity_ + padding)),
      data_(buffer_.get() + front_padding),
      pos_(data_),
      end_(pos_) {}

// Moves the kept bytes, so pointers into the buffer taken earlier no longer hold. Callers must
// keep fewer than capacity_ bytes: a full buffer would ask for 0 bytes, and the 0 returned would
// count as the end of the input.
bool reader::read_more() {
  if (eof_) return false;
  const auto kept = static_cast<std::size_t>(end_ - pos_);
  std::memmove(data_, pos_, kept);
  pos_ = data_;
  const std::size_t got = source_.read(pos_ + kept, capacity_ - kept);
  set_end(pos_ + kept + got);
  if (got == 0) eof_ = true;
  return got != 0;
}

bool reader::skip_space() {
  for (;;) {
    while (pos_ != end_ && is_space(static_cast<unsigned char>(*pos_)))
      ++pos_;
    if (pos_ != end_) return true;
    if (!read_more()) return false;
  }
}

void reader::fill_at_least(std::size_t count) {
  while (static_cast<std::size_t>(end_ - pos_) < count && read_more()) {
  }
}

// A carried token is a sign and digits only. Leading zeros do not change its
// value, so a long run of them is cut down to what a quote shows; the carry
// then always fits in min_capacity.
void reader::shorten_leading_zeros() {
  char* const digits = pos_ + (is_sign(*pos_) ? 1 : 0);
  char* p = digits;
  while (p != end_ && *p == '0')
    ++p;
  const auto zeros = static_cast<std::size_t>(p - digits);
  // With 40 zeros before a 7, eight are dropped and 32 stay. A carried token then has at most 1 +
  // 32 + 10 = 43 bytes.
  if (zeros <= quote_limit) return;
  std::memmove(digits + quote_limit, p, static_cast<std::size_t>(end_ - p));
  set_end(end_ - (zeros - quote_limit));
}

token_status reader::next_slow(std::int32_t& value) {
  if (!skip_space()) return token_status::end_of_input;
  for (;;) {
    // A prefix of a longer number parses too: keep value until the number is whole.
    std::int32_t parsed = 0;
    const parse_result r = parse_int32(pos_, end_, parsed);
    if (r.ec == std::errc::result_out_of_range) return token_status::out_of_range;
    // A number that ends at end_ may go on after a refill: "12" followed by "3 " is 123. A lone
    // sign there may still get its digits.
    const bool touches_end =
        r.ec == std::errc{} ? r.ptr == end_ : end_ - pos_ == 1 && is_sign(*pos_);
    if (!touches_end || eof_) {
      if (r.ec != std::errc{}) return token_status::not_a_number;
      // pos_ is not const but r.ptr is, so pos_ advances by the distance instead of being
      // assigned.
      pos_ += r.ptr - pos_;
      value = parsed;
      return token_status::ok;
    }
    shorten_leading_zeros();
    // The result can be ignored: at the end of the input eof_ is set, and the next pass judges the
    // token as it stands.
    read_more();
  }
}

token_status reader::next_quoted(std::int32_t& value, std::string& quoted) {
  if (!skip_space()) return token_status::end_of_input;
  // Taken before parsing, since next_slow moves past a number it accepts and may cut its leading
  // zeros.
  quoted = quote();
  return next_slow(value);
}

std::string reader::quote() {
  // One byte beyond the limit tells a text of exactly 32 bytes from a longer one, which gets the
  // "...".
  fill_at_least(quote_limit + 1);
  const char* p = pos_;
  const char* const sign_end = p != end_ && is_sign(*p) ? p + 1 : p;
  if (sign_end != end_ && is_digit(static_cast<unsigned char>(*sign_end))) {
    p = sign_end;
    while (p != end_ && is_digit(static_cast<unsigned char>(*p)))
      ++p;
  } else {
    while (p != end_ && !is_space(static_cast<unsigned char>(*p)))
      ++p;
  }
  const auto length = static_cast<std::size_t>(p - pos_);
  return quote_text({pos_, std::min(length, quote_limit)}, length > quote_limit);
}

std::string quote_text(std::string_view text, bool shortened) {
  std::string out = "\"";
  for (const char c : text) {
    // Plain char may be signed; unsigned, a byte such as 0xC3 compares as 195 and its shift gives
    // a valid index into hex.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      static constexpr char hex[] = "0123456789ABCDEF";
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 0xF];
    }
  }
  out += '"';
  // Outside the closing quote, so the dots cannot be taken for input.
  if (shortened) out += "...";
  return out;
}

}  // namespace runner_up
