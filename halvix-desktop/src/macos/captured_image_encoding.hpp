#pragma once
// Encoding of a captured image, failing the way the platform says its image encoders fail.
#include "platform/image.hpp"
#include "protocol/expected.hpp"
#include "protocol/tool_error.hpp"

#include <cstdint>
#include <vector>

namespace halvix {

enum class CapturedImageFormat { png, jpeg };

// The encoded bytes, or CAPTURE_ENCODING_FAILED with what failed: the encoder being unavailable, its output
// buffer ("Image allocation failed") or the encoding itself.
Expected<std::vector<std::uint8_t>, ToolError> encode_captured_image(const plat::Image& image,
                                                                     CapturedImageFormat format);

}  // namespace halvix
