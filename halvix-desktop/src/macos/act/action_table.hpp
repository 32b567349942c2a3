// The one place where an act action's name maps to its implementation.
#pragma once

#include <string_view>

#include "macos/act/action.hpp"

namespace halvix {

struct ActionEntry {
  std::string_view name;
  ActionHandler perform = nullptr;
};

// Exact, case-sensitive lookup among the nine action names; nullptr for any other name.
const ActionEntry* find_action(std::string_view name);

ActionResult perform_press(ActionContext& context);
ActionResult perform_set_value(ActionContext& context);
ActionResult perform_key(ActionContext& context);

}  // namespace halvix
