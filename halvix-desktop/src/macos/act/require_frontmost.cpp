#include "macos/act/require_frontmost.hpp"

#include "macos/application_control.hpp"

namespace halvix {

ToolFailure require_frontmost(std::int32_t pid) {
  if (is_app_active(pid)) return std::nullopt;
  return ToolError{code::APP_NOT_FRONTMOST,
                   "Text input needs the owned App to be frontmost; call activate first (it changes the user's "
                   "focus). Nothing was sent."};
}

}  // namespace halvix
