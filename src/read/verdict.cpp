/*
 * Turns errc values into standard error codes with readable texts. make_error_code pairs the
 * number with the shared category object, and std::error_code::message() comes back to that object
 * for the text.
 */
#include "runner_up/verdict.h"

#include <string>

namespace runner_up {

namespace {

class category final : public std::error_category {
 public:
  [[nodiscard]] const char* name() const noexcept override { return "runner_up"; }
  [[nodiscard]] std::string message(int code) const override {
    switch (static_cast<errc>(code)) {
      case errc::none:
        return "success";
      case errc::rounds_missing:
        return "the number of rounds is missing";
      case errc::rounds_not_a_number:
        return "the number of rounds is not a number";
      case errc::rounds_out_of_range:
        return "the number of rounds is out of range";
      case errc::rating_missing:
        return "a rating is missing";
      case errc::rating_not_a_number:
        return "a rating is not a number";
      case errc::rating_out_of_range:
        return "a rating is out of range";
      case errc::out_of_memory:
        return "out of memory";
      case errc::read_error:
        return "error reading input";
    }
    // Reached by a number with no case above; the text carries it so that it can still be
    // identified.
    return "unknown runner_up error " + std::to_string(code);
  }
};

}  // namespace

const std::error_category& error_category() noexcept {
  // One shared object, because std::error_category compares by address: codes from two instances
  // would differ even with equal numbers.
  static const category instance;
  return instance;
}

std::error_code make_error_code(errc code) noexcept {
  return {static_cast<int>(code), error_category()};
}

}  // namespace runner_up
