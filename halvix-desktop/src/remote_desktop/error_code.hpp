#pragma once
#include <string>
#include <string_view>

namespace halvix {

// Any text that is not a well-formed code (1 to 80 bytes of "0"-"9", "A"-"Z", "_") becomes
// "DESKTOP_NATIVE_FAILED", so texts of the operating system or the WebRTC stack never leave the process.
std::string sanitize_error_code(std::string_view text);

}  // namespace halvix
