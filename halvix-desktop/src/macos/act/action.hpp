// What one act action receives and what it reports. Every action is a function of this shape, looked up
// by name in the action table (action_table.cpp).
#pragma once

#include <cstdint>
#include <optional>

#include "macos/act/posted_input.hpp"
#include "platform/accessibility.hpp"
#include "platform/geometry.hpp"
#include "protocol/expected.hpp"
#include "protocol/json_value.hpp"
#include "protocol/target.hpp"
#include "protocol/tool_error.hpp"

namespace halvix {

struct ActionContext {
  const Target& target;             // the snapshot's window
  const plat::AxElement& window;    // its accessibility window element
  const plat::AxElement& element;   // the element acted on, checked unchanged
  const Json& description;          // the element's fresh description
  const Json& params;               // the request's params
  std::optional<plat::Point> centre;  // of the fresh bounds, when they are four numbers
  PostedInput& input;               // the only way an action posts events
};

struct ActionEffect {
  std::int32_t native_code = 0;  // the accessibility call's error number, or 0
  bool delivery_accepted = false;
  bool confirmed = false;  // only a value read back can be confirmed
  Json via = nullptr;      // the route text input took; null for other actions
};

using ActionResult = Expected<ActionEffect, ToolError>;
using ActionHandler = ActionResult (*)(ActionContext& context);

}  // namespace halvix
