/*
 * Builds the quoted string byte by byte, so the result is always one line of printable ASCII.
 */
#include "input/quote.h"

namespace runner_up {

std::string quote_text(std::string_view text, bool shortened) {
  std::string out = "\"";
  for (const char c : text) {
    // Where char is signed, 0xE9 would be negative and index before hex; unsigned, it gives \xE9.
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
  // The dots follow the closing quote, so they cannot pass for quoted text.
  if (shortened) out += "...";
  return out;
}

}  // namespace runner_up
