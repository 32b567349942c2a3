#include "macos/image_object.hpp"

#include "macos/base64.hpp"

namespace halvix {

Json image_object(std::string_view mime_type, std::span<const std::uint8_t> bytes, std::uint32_t width,
                  std::uint32_t height) {
  return Json::object({{"mimeType", mime_type}, {"data", encode_base64(bytes)}, {"width", width}, {"height", height}});
}

}  // namespace halvix
