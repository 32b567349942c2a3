#include "macos/act/action_table.hpp"

#include <array>

#include "macos/insert/type_text.hpp"
#include "macos/pointer/menu_press.hpp"
#include "macos/pointer/pointer_actions.hpp"
#include "macos/pointer/window_layout.hpp"

namespace halvix {

const ActionEntry* find_action(std::string_view name) {
  static constexpr std::array<ActionEntry, 9> kActions = {{
      {"press", perform_press},
      {"setValue", perform_set_value},
      {"key", perform_key},
      {"typeText", perform_type_text},
      {"clickAt", perform_click_at},
      {"drag", perform_drag},
      {"scroll", perform_scroll},
      {"menu", perform_menu},
      {"layout", perform_layout},
  }};
  for (const ActionEntry& entry : kActions) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

}  // namespace halvix
