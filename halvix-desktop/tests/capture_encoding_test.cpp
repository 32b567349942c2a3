// Building blocks of screen capture: image sizes, PNG and JPEG encoding, base64.
#include "macos/base64.hpp"
#include "macos/capture_size.hpp"
#include "macos/image_encoding.hpp"
#include "platform/base64.hpp"
#include "support/decoded_image.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace halvix {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& text) { return {text.begin(), text.end()}; }

TEST(EncodeBase64, StandardAlphabetWithPadding) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff\xbf", "+/+/"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(encode_base64(bytes_of(plain)), encoded) << plain;
  }
  std::vector<std::uint8_t> all(100000);
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i * 7919);
  std::string long_text = encode_base64(all);
  EXPECT_EQ(long_text.find('\n'), std::string::npos);
  EXPECT_EQ(plat::decode_base64(long_text), all);
}

TEST(CaptureSize, WindowImages) {
  struct Case {
    double width, height;
    PixelSize expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {3000, 1000, {2048, 683}},  // long side bounded at 2048
      {500, 300, {1000, 600}},    // twice the point size
      {0.3, 0.3, {1, 1}},         // never below one pixel
      {1024, 1024, {2048, 2048}},
      {1024.25, 10, {2048, 20}},  // 2048 / 1024.25 scale
      {100.25, 50.75, {201, 102}}, // 200.5 and 101.5 round away from zero
      {0, 0, {1, 1}},
      {nan, 10, {1, 20}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window_capture_size(c.width, c.height), c.expected) << c.width << "x" << c.height;
  }
}

TEST(CaptureSize, DisplayImages) {
  struct Case {
    double width, height;
    PixelSize expected;
  };
  const Case cases[] = {
      {2560, 1440, {1600, 900}},
      {1440, 900, {1440, 900}},  // never enlarged
      {1728, 1117, {1600, 1034}},
      {800, 600, {800, 600}},
      {900, 1600, {900, 1600}},
      {1200, 3200, {600, 1600}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(display_capture_size(c.width, c.height), c.expected) << c.width << "x" << c.height;
  }
}

// A 5x3 image with distinct pixels, stored with padding at the end of each row.
struct PaddedImage {
  static constexpr std::uint32_t width = 5, height = 3;
  static constexpr std::size_t stride = width * 4 + 12;
  std::vector<std::uint8_t> data = std::vector<std::uint8_t>(stride * height, 0xEE);
  PaddedImage() {
    for (std::uint32_t y = 0; y < height; ++y)
      for (std::uint32_t x = 0; x < width; ++x) {
        std::uint8_t* p = &data[y * stride + x * 4];
        p[0] = static_cast<std::uint8_t>(40 * x);
        p[1] = static_cast<std::uint8_t>(80 * y);
        p[2] = static_cast<std::uint8_t>(200 - 30 * x);
        p[3] = 255;
      }
  }
  RgbaPixels view() const { return {data.data(), width, height, stride}; }
};

TEST(EncodePng, KeepsEveryPixelAndSkipsRowPadding) {
  PaddedImage image;
  EncodedImage png = encode_png(image.view());
  ASSERT_TRUE(png.ok()) << png.failure;
  auto decoded = test::decode_png(png.bytes);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->width, image.width);
  ASSERT_EQ(decoded->height, image.height);
  for (std::uint32_t y = 0; y < image.height; ++y)
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::uint8_t* p = &image.data[y * image.stride + x * 4];
      EXPECT_EQ(decoded->pixel(x, y), (std::vector<std::uint8_t>{p[0], p[1], p[2], p[3]})) << x << "," << y;
    }
}

TEST(EncodeJpeg, DecodesToTheSameSizeAndColours) {
  // Two flat halves, large enough that JPEG blocks inside each half keep their colour.
  const std::uint32_t width = 64, height = 32;
  std::vector<std::uint8_t> data(width * height * 4);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &data[(y * width + x) * 4];
      bool left = x < width / 2;
      p[0] = left ? 200 : 20;
      p[1] = left ? 30 : 120;
      p[2] = left ? 40 : 220;
      p[3] = 255;
    }
  EncodedImage jpeg = encode_jpeg({data.data(), width, height, width * 4});
  ASSERT_TRUE(jpeg.ok()) << jpeg.failure;
  ASSERT_GE(jpeg.bytes.size(), 4u);
  EXPECT_EQ(jpeg.bytes[0], 0xFF);
  EXPECT_EQ(jpeg.bytes[1], 0xD8);
  auto decoded = test::decode_jpeg(jpeg.bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, width);
  EXPECT_EQ(decoded->height, height);
  auto near = [](std::vector<std::uint8_t> got, std::vector<int> want) {
    for (int i = 0; i < 3; ++i)
      if (std::abs(int(got[i]) - want[i]) > 8) return false;
    return true;
  };
  EXPECT_TRUE(near(decoded->pixel(4, 16), {200, 30, 40}));
  EXPECT_TRUE(near(decoded->pixel(60, 16), {20, 120, 220}));
}

TEST(EncodeJpeg, RefusesPixelsItCannotEncode) {
  std::vector<std::uint8_t> one(4, 0);
  EXPECT_EQ(encode_jpeg({nullptr, 4, 4, 16}).failure, "JPEG encoding failed");
  EXPECT_EQ(encode_jpeg({one.data(), 70000, 1, 280000}).failure, "JPEG encoding failed");
  EXPECT_EQ(encode_png({nullptr, 4, 4, 16}).failure, "PNG finalization failed");
}

}  // namespace
}  // namespace halvix
