#include "macos/cursor/ai_cursor_switch.hpp"

#include <cstdlib>
#include <string>

namespace halvix {

bool ai_cursor_switch_allows(std::optional<std::string_view> value) {
  if (!value) return true;
  std::string lowered(*value);
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lowered != "0" && lowered != "no" && lowered != "off" && lowered != "false";
}

bool ai_cursor_enabled() {
  static const bool enabled = [] {
    const char* value = std::getenv("HALVIX_AI_CURSOR");
    return ai_cursor_switch_allows(value ? std::optional<std::string_view>(value) : std::nullopt);
  }();
  return enabled;
}

}  // namespace halvix
