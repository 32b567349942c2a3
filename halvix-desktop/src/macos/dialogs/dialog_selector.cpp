#include "macos/dialogs/dialog_selector.hpp"

#include <limits>

namespace halvix {

Expected<DialogSelector, ToolError> read_dialog_selector(const Json& params) {
  DialogSelector selector;
  if (const Json* index = params.find("index")) {
    // Fractions, exponents and negatives are refused; an index of 2^64 or more names no dialog.
    const auto at_least_zero = index->non_negative_integer();
    if (!at_least_zero) return unexpected(ToolError{code::INVALID_ARGUMENT, "index must be a non-negative integer"});
    selector.index = *at_least_zero;
  }
  const Json* button = params.find("button");
  if (!button || !button->is_string()) return unexpected(ToolError{code::INVALID_ARGUMENT, "button is required"});
  selector.button = button->as_string();
  if (const Json* window = params.find("foreignWindowId")) {
    const auto at_least_zero = window->non_negative_integer();
    if (!at_least_zero || *at_least_zero > std::numeric_limits<std::uint32_t>::max()) {
      return unexpected(
          ToolError{code::INVALID_ARGUMENT, "foreignWindowId must be a window number from 0 to 4294967295"});
    }
    selector.foreign_window_id = static_cast<std::uint32_t>(*at_least_zero);
  }
  return selector;
}

}  // namespace halvix
