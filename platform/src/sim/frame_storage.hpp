#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/image.hpp"

namespace plat::sim {

// Captured frames are megabytes each. The pixels of a frame its receiver dropped are kept for the next
// capture to paint over, instead of asking for fresh memory and faulting it in page by page every frame.

// Pixel storage a dropped frame left behind, or empty storage when there is none.
std::vector<std::uint8_t> reusable_frame_pixels();

// The frame shared with the receiver; its pixels are kept for reuse once the last holder drops it.
std::shared_ptr<Image> share_frame(Image image);

}  // namespace plat::sim
