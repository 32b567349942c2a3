#include "recorder/core/FrameCopy.h"

#include <algorithm>

std::shared_ptr<const plat::WindowStreamFrame> copyFrame(const plat::WindowStreamFrame& source) {
  const std::size_t row = static_cast<std::size_t>(source.width) * 4;
  if (source.width == 0 || source.height == 0 || source.bytes_per_row < row ||
      source.bgra.size() < source.bytes_per_row * source.height) {
    return nullptr;
  }
  auto copy = std::make_shared<plat::WindowStreamFrame>();
  copy->width = source.width;
  copy->height = source.height;
  copy->bytes_per_row = row;
  copy->presentation_time = source.presentation_time;
  copy->duration = source.duration;
  copy->bgra.resize(row * source.height);
  for (std::uint32_t y = 0; y < source.height; ++y) {
    std::copy_n(source.bgra.data() + y * source.bytes_per_row, row, copy->bgra.data() + y * row);
  }
  return copy;
}
