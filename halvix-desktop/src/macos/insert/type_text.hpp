// The "typeText" action: text into the owned application, without taking the user's keyboard focus when that
// can be avoided. Whatever the route, nothing is typed into a password field.
#pragma once

#include "macos/act/action.hpp"

namespace halvix {

// Routes ("via"): "keystrokes" when the application is in front; otherwise "axSelectedText", and when that
// is unavailable "clipboardPaste" (params."clipboard" true) or "borrowedFocus" (params."borrowFocus" true).
ActionResult perform_type_text(ActionContext& context);

}  // namespace halvix
