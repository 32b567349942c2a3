// Text as keyboard input: one key-down/key-up pair that carries the whole text as its Unicode string, posted
// to the owned process only.
#pragma once

#include <string>

#include "macos/act/posted_input.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

// NATIVE_KEY_FAILED "Cannot create text event" when an event cannot be created.
ToolFailure post_text_events(PostedInput& input, const std::u16string& text);

}  // namespace halvix
