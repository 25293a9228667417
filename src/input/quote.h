// Text quoted for a one-line message.
#pragma once

#include <string>
#include <string_view>

namespace runner_up {

// Double-quotes text for a message: bytes outside printable ASCII as \xHH,
// and " and \ behind a backslash.
[[nodiscard]] std::string quote_text(std::string_view text, bool shortened);

}  // namespace runner_up
