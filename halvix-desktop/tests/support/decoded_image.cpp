#include "support/decoded_image.hpp"

#include <cstring>
#include <png.h>
#include <turbojpeg.h>

namespace halvix::test {

std::vector<std::uint8_t> DecodedImage::pixel(std::uint32_t x, std::uint32_t y) const {
  const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}

std::optional<DecodedImage> decode_png(const std::vector<std::uint8_t>& bytes) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGBA;
  DecodedImage decoded{image.width, image.height, std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) return std::nullopt;
  return decoded;
}

std::optional<DecodedImage> decode_jpeg(const std::vector<std::uint8_t>& bytes) {
  tjhandle handle = tjInitDecompress();
  if (!handle) return std::nullopt;
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  auto* data = const_cast<unsigned char*>(bytes.data());
  std::optional<DecodedImage> result;
  if (tjDecompressHeader3(handle, data, bytes.size(), &width, &height, &subsampling, &colorspace) == 0) {
    DecodedImage decoded{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height),
                         std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    if (tjDecompress2(handle, data, bytes.size(), decoded.rgba.data(), width, 0, height, TJPF_RGBA, 0) == 0) {
      result = std::move(decoded);
    }
  }
  tjDestroy(handle);
  return result;
}

}  // namespace halvix::test
