#include "macos/act/action_table.hpp"

#include <array>

namespace halvix {

const ActionEntry* find_action(std::string_view name) {
  static constexpr std::array<ActionEntry, 9> kActions = {{
      {"press", perform_press},
      {"setValue", perform_set_value},
      {"key", perform_key},
      {"typeText", nullptr},
      {"clickAt", nullptr},
      {"drag", nullptr},
      {"scroll", nullptr},
      {"menu", nullptr},
      {"layout", nullptr},
  }};
  for (const ActionEntry& entry : kActions) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace halvix
