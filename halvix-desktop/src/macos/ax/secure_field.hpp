// Password fields are never written: no value is set on one and no text-producing key reaches one. The
// checks fail closed: when it cannot be told whether an element is a password field, it is treated as one.
#pragma once

#include <cstdint>

#include "platform/accessibility.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

// SECURE_FIELD_REFUSED when the element's role or subrole is AXSecureTextField or cannot be read.
// A missing role or subrole (unsupported or without value) is not a refusal.
ToolFailure refuse_secure_element(const plat::AxElement& element);

// The same for the application's focused element; an application with no focused element passes.
ToolFailure refuse_secure_focus(std::int32_t pid);

// Before keystrokes that go wherever the focus is: also refused when the focus is not an element (missing,
// null or another kind of value) or its role is missing.
ToolFailure refuse_keystrokes_to_focus(std::int32_t pid);

}  // namespace halvix
