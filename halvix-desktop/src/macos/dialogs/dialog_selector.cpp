#include "macos/dialogs/dialog_selector.hpp"

#include <limits>

namespace halvix {

Expected<DialogSelector, ToolError> read_dialog_selector(const Json& params) {
  DialogSelector selector;
  if (const Json* index = params.find("index")) {
    // Non-negative JSON integers are the unsigned kind; fractions, exponents and negatives are not.
    if (!index->is_unsigned()) {
      return unexpected(ToolError{code::INVALID_ARGUMENT, "index must be a non-negative integer"});
    }
    selector.index = index->as_unsigned();
  }
  const Json* button = params.find("button");
  if (!button || !button->is_string()) return unexpected(ToolError{code::INVALID_ARGUMENT, "button is required"});
  selector.button = button->as_string();
  if (const Json* window = params.find("foreignWindowId")) {
    if (!window->is_unsigned() || window->as_unsigned() > std::numeric_limits<std::uint32_t>::max()) {
      return unexpected(
          ToolError{code::INVALID_ARGUMENT, "foreignWindowId must be a window number from 0 to 4294967295"});
    }
    selector.foreign_window_id = static_cast<std::uint32_t>(window->as_unsigned());
  }
  return selector;
}

}  // namespace halvix
