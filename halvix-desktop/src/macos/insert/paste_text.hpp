// Text pasted through the general pasteboard with Command-V, for applications in the background whose
// focused element takes no inserted text. The user's clipboard is put back afterwards unless someone else
// wrote to it in the meantime.
#pragma once

#include <cstdint>
#include <string>

#include "macos/act/posted_input.hpp"
#include "protocol/tool_result.hpp"

namespace halvix {

ToolFailure paste_text(std::int32_t pid, PostedInput& input, const std::string& text);

}  // namespace halvix
