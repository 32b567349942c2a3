#pragma once

#include <cstdint>
#include <vector>

#include "platform/image.hpp"
#include "state.hpp"

// What captures show: windows as filled rectangles painted back to front (their elements drawn inside),
// host overlay windows with their image, scaled to the requested pixel size by nearest neighbour. `storage`:
// memory to paint into (its contents do not matter), so frames can reuse the pixels of earlier ones.
namespace plat::sim {

Image paint_display(State& state, const DisplayState& display, const std::vector<std::uint32_t>& excluded_windows,
                    std::uint32_t width, std::uint32_t height, std::vector<std::uint8_t> storage = {});
Image paint_window(State& state, const WindowState& window, std::uint32_t width, std::uint32_t height,
                   std::vector<std::uint8_t> storage = {});

}  // namespace plat::sim
