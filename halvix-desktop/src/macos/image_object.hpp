#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "protocol/json_value.hpp"

namespace halvix {

// {"mimeType", "data" (base64 of the bytes), "width", "height"}: how an answer carries an image.
Json image_object(std::string_view mime_type, std::span<const std::uint8_t> bytes, std::uint32_t width,
                  std::uint32_t height);

}  // namespace halvix
