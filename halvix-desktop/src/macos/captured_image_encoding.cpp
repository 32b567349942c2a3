#include "macos/captured_image_encoding.hpp"

#include "macos/image_encoding.hpp"
#include "platform/platform.hpp"

namespace halvix {

Expected<std::vector<std::uint8_t>, ToolError> encode_captured_image(const plat::Image& image,
                                                                     CapturedImageFormat format) {
  auto failed = [](std::string message) {
    return unexpected(ToolError{code::CAPTURE_ENCODING_FAILED, std::move(message)});
  };
  const bool png = format == CapturedImageFormat::png;
  plat::EncoderFaults faults = plat::current().screen_capture().encoder_faults();
  if (faults.image_allocation_fails) return failed("Image allocation failed");
  if (png ? faults.png_unavailable : faults.jpeg_unavailable) {
    return failed(png ? "PNG encoder unavailable" : "JPEG encoder unavailable");
  }
  if (png ? faults.png_finalize_fails : faults.jpeg_encode_fails) {
    return failed(png ? "PNG finalization failed" : "JPEG encoding failed");
  }
  RgbaPixels pixels{image.rgba.data(), image.width, image.height, std::size_t{image.width} * 4};
  EncodedImage encoded = png ? encode_png(pixels) : encode_jpeg(pixels);
  if (!encoded.ok()) return failed(std::move(encoded.failure));
  return std::move(encoded.bytes);
}

}  // namespace halvix
