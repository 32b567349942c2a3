#include "macos/image_encoding.hpp"

#include <csetjmp>
#include <png.h>
#include <turbojpeg.h>

namespace halvix {

namespace {

constexpr int default_jpeg_quality = 75;

void append_png_bytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flush_nothing(png_structp) {}

// libpng reports errors by longjmp; keep the encoder's state out of the frame that setjmp protects.
bool write_png(png_structp png, png_infop info, const RgbaPixels& pixels, std::vector<std::uint8_t>& out) {
  if (setjmp(png_jmpbuf(png))) {
    return false;
  }
  png_set_write_fn(png, &out, append_png_bytes, flush_nothing);
  png_set_IHDR(png, info, pixels.width, pixels.height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (std::uint32_t row = 0; row < pixels.height; ++row) {
    png_write_row(png, const_cast<png_bytep>(pixels.data + row * pixels.stride));
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

EncodedImage encode_png(const RgbaPixels& pixels) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return {{}, "PNG encoder unavailable"};
  }
  EncodedImage result;
  bool written = pixels.data != nullptr && pixels.width > 0 && pixels.height > 0 &&
                 write_png(png, info, pixels, result.bytes);
  png_destroy_write_struct(&png, &info);
  if (!written) {
    return {{}, "PNG finalization failed"};
  }
  return result;
}

// A compressor for one encoding. Captures complete on short-lived detached threads, so a compressor kept per
// thread would be made again for nearly every frame and could outlive the process's orderly end; making one
// costs little beside the encoding itself.
struct Compressor {
  tjhandle handle = tjInitCompress();
  Compressor() = default;
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  ~Compressor() {
    if (handle) tjDestroy(handle);
  }
};

EncodedImage encode_jpeg(const RgbaPixels& pixels) {
  Compressor compressor;
  if (compressor.handle == nullptr) {
    return {{}, "JPEG encoder unavailable"};
  }
  if (pixels.data == nullptr || pixels.width == 0 || pixels.height == 0 || pixels.width > 65535 ||
      pixels.height > 65535) {
    return {{}, "JPEG encoding failed"};
  }
  const int width = static_cast<int>(pixels.width);
  const int height = static_cast<int>(pixels.height);
  unsigned long capacity = tjBufSize(width, height, TJSAMP_420);
  unsigned char* buffer = capacity == static_cast<unsigned long>(-1) ? nullptr : tjAlloc(static_cast<int>(capacity));
  if (buffer == nullptr) {
    return {{}, "Image allocation failed"};
  }
  unsigned long size = capacity;
  int status = tjCompress2(compressor.handle, pixels.data, width, static_cast<int>(pixels.stride), height, TJPF_RGBA,
                           &buffer, &size, TJSAMP_420, default_jpeg_quality, TJFLAG_NOREALLOC);
  EncodedImage result;
  if (status != 0) {
    result.failure = "JPEG encoding failed";
  } else {
    result.bytes.assign(buffer, buffer + size);
  }
  tjFree(buffer);
  return result;
}

}  // namespace halvix
