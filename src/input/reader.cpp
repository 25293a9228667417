#include "input/reader.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "input/quote.h"

namespace runner_up {

namespace {

// The first buffer: room for the whole input where its size is known, and
// for a token carried over the refill that finds its end.
std::size_t first_capacity(std::optional<std::size_t> size, std::size_t full) noexcept {
  if (!size) return std::min(full, reader::unknown_size_capacity);
  if (*size >= full - reader::min_capacity) return full;
  return *size + reader::min_capacity;
}

}  // namespace

reader::reader(byte_source& source, std::size_t capacity)
    : source_(source),
      full_capacity_(std::max(capacity, min_capacity)),
      capacity_(first_capacity(source.size_hint(), full_capacity_)),
      buffer_(allocate(capacity_)),
      data_(buffer_.get() + front_padding),
      pos_(data_),
      end_(pos_) {
  set_end(data_);
}

std::unique_ptr<char[]> reader::allocate(std::size_t capacity) {
  // Filling the whole buffer would touch every page of it, however small the input.
  auto buffer = std::make_unique_for_overwrite<char[]>(front_padding + capacity + padding);
  std::memset(buffer.get(), 0, front_padding);
  return buffer;
}

void reader::set_end(char* end) noexcept {
  end_ = end;
  std::memset(end_, 0, padding);
}

void reader::grow() {
  auto bigger = allocate(full_capacity_);
  char* const data = bigger.get() + front_padding;
  const auto kept = static_cast<std::size_t>(end_ - pos_);
  std::memcpy(data, pos_, kept);
  buffer_ = std::move(bigger);
  capacity_ = full_capacity_;
  data_ = data;
  pos_ = data_;
  set_end(data_ + kept);
  source_.expect_large_input();
}

bool reader::read_more() {
  if (eof_) return false;
  if (filled_ && capacity_ < full_capacity_) grow();
  const auto kept = static_cast<std::size_t>(end_ - pos_);
  std::memmove(data_, pos_, kept);
  pos_ = data_;
  const std::size_t room = capacity_ - kept;
  const std::size_t got = source_.read(pos_ + kept, room);
  filled_ = got == room;
  set_end(pos_ + kept + got);
  if (got == 0) eof_ = true;
  got_input_ = got_input_ || got != 0;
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

// A carried number is a sign and digits only. Leading zeros do not change its
// value, and a quote counts them: one is kept, so that the carry stays a
// number and always fits in min_capacity.
void reader::shorten_leading_zeros() {
  char* const digits = pos_ + (is_sign(static_cast<unsigned char>(*pos_)) ? 1 : 0);
  char* p = digits;
  while (p != end_ && *p == '0')
    ++p;
  const auto zeros = static_cast<std::size_t>(p - digits);
  if (zeros <= 1) return;
  std::memmove(digits + 1, p, static_cast<std::size_t>(end_ - p));
  set_end(end_ - (zeros - 1));
  dropped_zeros_ += zeros - 1;
}

namespace {

// A quote of a long number shows more than this many leading zeros as "0...".
constexpr std::size_t zeros_kept = 4;
constexpr std::string_view zeros_marker = "0...";

}  // namespace

reader::shown_text reader::shown() const noexcept {
  const char* p = pos_;
  const bool sign = p != end_ && is_sign(static_cast<unsigned char>(*p)) && p + 1 != end_ &&
                    is_digit(static_cast<unsigned char>(p[1]));
  shown_text s{};
  s.number = sign || (p != end_ && is_digit(static_cast<unsigned char>(*p)));
  if (!s.number) {
    const char* e = p;
    while (e != end_ && !is_space(static_cast<unsigned char>(*e)) &&
           static_cast<std::size_t>(e - p) <= quote_limit)
      ++e;
    s.rest = {p, static_cast<std::size_t>(e - p)};
    s.complete = e != end_ || eof_ || s.rest.size() > quote_limit;
    return s;
  }
  s.sign = {p, sign ? std::size_t{1} : 0};
  p += s.sign.size();
  const char* significant = p;
  while (significant != end_ && *significant == '0')
    ++significant;
  const char* e = significant;
  while (e != end_ && is_digit(static_cast<unsigned char>(*e)))
    ++e;
  if (e == significant) --significant;  // zeros only: the last is the number
  s.zeros = static_cast<std::size_t>(significant - p) + dropped_zeros_;
  s.rest = {significant, static_cast<std::size_t>(e - significant)};
  // More digits change a quote that they would lengthen, not one already cut.
  const std::size_t whole = s.sign.size() + s.zeros + s.rest.size();
  const std::size_t abridged =
      s.sign.size() + (s.zeros > zeros_kept ? zeros_marker.size() : s.zeros) + s.rest.size();
  s.complete = e != end_ || eof_ || (whole > quote_limit && abridged > quote_limit);
  return s;
}

token_status reader::scan_token(std::int32_t& value, const char*& number_end) {
  dropped_zeros_ = 0;
  for (;;) {
    // A prefix of a longer number parses too: keep value until the number is whole.
    std::int32_t parsed = 0;
    const parse_result r = parse_int32(pos_, end_, parsed);
    if (r.ec == std::errc{}) {
      if (r.ptr != end_ || eof_) {
        value = parsed;
        number_end = r.ptr;
        return token_status::ok;
      }
    } else if (shown().complete) {
      return r.ec == std::errc::result_out_of_range ? token_status::out_of_range
                                                    : token_status::not_a_number;
    }
    shorten_leading_zeros();
    read_more();
  }
}

token_status reader::next_slow(std::int32_t& value) {
  if (!skip_space()) return token_status::end_of_input;
  const char* number_end = nullptr;
  const token_status status = scan_token(value, number_end);
  if (status == token_status::ok) pos_ += number_end - pos_;
  return status;
}

token_status reader::next_quoted(std::int32_t& value, std::string& quoted) {
  if (!skip_space()) return token_status::end_of_input;
  const char* number_end = nullptr;
  const token_status status = scan_token(value, number_end);
  quoted = quote();
  if (status == token_status::ok) pos_ += number_end - pos_;
  return status;
}

std::string reader::quote() const {
  const shown_text s = shown();
  if (!s.number) {
    return quote_text(s.rest.substr(0, quote_limit), s.rest.size() > quote_limit);
  }
  std::string text(s.sign);
  if (s.zeros > zeros_kept && s.sign.size() + s.zeros + s.rest.size() > quote_limit) {
    text += zeros_marker;
  } else {
    text.append(s.zeros, '0');
  }
  text.append(s.rest.substr(0, quote_limit + 1));
  return quote_text(std::string_view(text).substr(0, quote_limit), text.size() > quote_limit);
}

void reader::give_back() noexcept {
  const auto ahead = static_cast<std::size_t>(end_ - pos_);
  if (ahead != 0 && source_.unread(ahead)) set_end(pos_);
}

}  // namespace runner_up
