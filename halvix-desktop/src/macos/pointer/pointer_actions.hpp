// The "clickAt", "drag" and "scroll" actions: synthetic pointer input at points of the observed window,
// posted to the owned process only. Every parameter is checked, and the points are checked against foreign
// windows in front, before the first event is sent.
#pragma once

#include "macos/act/action.hpp"
#include "macos/act/posted_input.hpp"
#include "protocol/json_value.hpp"
#include "protocol/target.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

// Moves to params x/y, then 1 to 3 clicks ("clicks") of the left or right button ("button").
ToolFailure click_at(const Target& target, const Json& params, PostedInput& input);
// Presses the left button at x/y, drags in ten steps to x2/y2 and releases it there.
ToolFailure drag_between(const Target& target, const Json& params, PostedInput& input);
// Scrolls by dx/dy lines at x/y (the window's centre when neither is given).
ToolFailure scroll_at(const Target& target, const Json& params, PostedInput& input);

// The actions as act runs them: delivered without a read-back, native code 0.
ActionResult perform_click_at(ActionContext& context);
ActionResult perform_drag(ActionContext& context);
ActionResult perform_scroll(ActionContext& context);

}  // namespace halvix
