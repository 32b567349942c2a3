#include "frame_storage.hpp"

#include <mutex>

namespace plat::sim {
namespace {

// A frame in flight and one being painted need at most two spares.
constexpr std::size_t kSpareFrames = 2;

struct SparePixels {
  std::mutex mutex;
  std::vector<std::vector<std::uint8_t>> spares;
};

SparePixels& spare_pixels() {
  // Never destroyed: a frame may be dropped on another thread while the process exits.
  static auto* spares = new SparePixels;
  return *spares;
}

}  // namespace

std::vector<std::uint8_t> reusable_frame_pixels() {
  SparePixels& pool = spare_pixels();
  std::lock_guard lock(pool.mutex);
  if (pool.spares.empty()) return {};
  std::vector<std::uint8_t> pixels = std::move(pool.spares.back());
  pool.spares.pop_back();
  return pixels;
}

std::shared_ptr<Image> share_frame(Image image) {
  return std::shared_ptr<Image>(new Image(std::move(image)), [](Image* frame) {
    {
      SparePixels& pool = spare_pixels();
      std::lock_guard lock(pool.mutex);
      if (pool.spares.size() < kSpareFrames) pool.spares.push_back(std::move(frame->rgba));
    }
    delete frame;
  });
}

}  // namespace plat::sim
