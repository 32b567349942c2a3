#pragma once
// Decoding of the images the host answers with, so tests can look at their pixels.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvix::test {

// 8-bit RGBA pixels, row after row.
struct DecodedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;

  // {r, g, b, a} at (x, y).
  std::vector<std::uint8_t> pixel(std::uint32_t x, std::uint32_t y) const;
};

std::optional<DecodedImage> decode_png(const std::vector<std::uint8_t>& bytes);
std::optional<DecodedImage> decode_jpeg(const std::vector<std::uint8_t>& bytes);

}  // namespace halvix::test
