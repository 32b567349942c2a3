#pragma once
#include <cstdint>
#include <span>
#include <string>

namespace halvix {

// Standard base64 alphabet with "=" padding and no line breaks.
std::string encode_base64(std::span<const std::uint8_t> bytes);

}  // namespace halvix
