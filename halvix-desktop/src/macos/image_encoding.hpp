#pragma once
// PNG (libpng) and JPEG (TurboJPEG) encoding of captured RGBA pixels.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace halvix {

// Rows of 8-bit RGBA pixels, `stride` bytes apart.
struct RgbaPixels {
  const std::uint8_t* data = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t stride = 0;
};

// The encoded bytes, or the reason the encoder gave up (empty on success).
struct EncodedImage {
  std::vector<std::uint8_t> bytes;
  std::string failure;
  bool ok() const { return failure.empty(); }
};

// Lossless PNG of the pixels. Failures: "PNG encoder unavailable", "PNG finalization failed".
EncodedImage encode_png(const RgbaPixels& pixels);

// JPEG at the encoder's default quality (75, 4:2:0). Failures: "JPEG encoder unavailable",
// "Image allocation failed", "JPEG encoding failed".
EncodedImage encode_jpeg(const RgbaPixels& pixels);

}  // namespace halvix
