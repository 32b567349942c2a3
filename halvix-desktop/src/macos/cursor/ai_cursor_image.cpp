#include "macos/cursor/ai_cursor_image.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace halvix {
namespace {

struct Colour {
  double r, g, b, a;
};

constexpr Colour kOutline{0.91, 0.98, 1.0, 1.0};
constexpr Colour kFill{0.05, 0.78, 0.71, 1.0};
constexpr Colour kShimmer{0.46, 0.94, 0.85, 1.0};
constexpr Colour kBorder{0.04, 0.15, 0.18, 1.0};
constexpr double kCell = 1.458;
constexpr double kPitch = 1.62;
constexpr double kBorderWidth = 0.162;

constexpr std::array<std::string_view, 11> kArrowMask = {
    "X........", "XX.......", "XTX......", "XTTX.....", "XTTTX....", "XTTTTX...",
    "XTTTTTX..", "XTTTXXXX.", "XTX......", "XX.......", "X........"};

// Paints an axis-aligned square (top-left corner in top-down image coordinates) over the image, weighting
// each pixel by the part of it the square covers.
void fill_square(plat::Image& image, double left, double top, double size, const Colour& colour) {
  if (size <= 0 || colour.a <= 0) return;
  const double right = left + size, bottom = top + size;
  const int x0 = std::max(0, static_cast<int>(std::floor(left)));
  const int y0 = std::max(0, static_cast<int>(std::floor(top)));
  const int x1 = std::min<int>(image.width, static_cast<int>(std::ceil(right)));
  const int y1 = std::min<int>(image.height, static_cast<int>(std::ceil(bottom)));
  for (int y = y0; y < y1; ++y) {
    const double cover_y = std::min<double>(bottom, y + 1) - std::max<double>(top, y);
    for (int x = x0; x < x1; ++x) {
      const double cover_x = std::min<double>(right, x + 1) - std::max<double>(left, x);
      const double alpha = colour.a * std::clamp(cover_x * cover_y, 0.0, 1.0);
      if (alpha <= 0) continue;
      std::uint8_t* pixel = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
      const double below = pixel[3] / 255.0;
      const double out = alpha + below * (1 - alpha);
      const Colour source{colour.r, colour.g, colour.b, alpha};
      for (int c = 0; c < 3; ++c) {
        const double top_value = c == 0 ? source.r : c == 1 ? source.g : source.b;
        const double mixed = (top_value * alpha + pixel[c] / 255.0 * below * (1 - alpha)) / out;
        pixel[c] = static_cast<std::uint8_t>(std::lround(mixed * 255));
      }
      pixel[3] = static_cast<std::uint8_t>(std::lround(out * 255));
    }
  }
}

// A filled cell stroked with the border colour: the stroke straddles the edge.
void stroked_cell(plat::Image& image, double left, double top, const Colour& fill) {
  const double half = kBorderWidth / 2;
  fill_square(image, left - half, top - half, kCell + kBorderWidth, kBorder);
  fill_square(image, left + half, top + half, kCell - kBorderWidth, fill);
}

}  // namespace

plat::Image draw_ai_cursor_image(const AiCursorLook& look) {
  plat::Image image;
  image.width = kAiCursorWidth;
  image.height = kAiCursorHeight;
  image.rgba.assign(static_cast<std::size_t>(kAiCursorWidth) * kAiCursorHeight * 4, 0);

  if (look.ring >= 1) {
    static constexpr double kRingDirections[8][2] = {{1, 0},     {-1, 0},   {0, 1},     {0, -1},
                                                     {0.7, 0.7}, {-0.7, 0.7}, {0.7, -0.7}, {-0.7, -0.7}};
    const Colour ring{0.46, 0.94, 0.85, 0.9 * (1 - look.ring / 10.0)};
    const double reach = look.ring + 2.0;
    for (const auto& d : kRingDirections) {
      fill_square(image, kAiCursorHotSpot + reach * d[0] - 0.75, kAiCursorHotSpot + reach * d[1] - 0.75, 1.5, ring);
    }
  }

  if (look.phase >= 1) {
    const double fade = 1 - std::min<std::uint32_t>(look.fade, 8) / 8.0;
    for (std::uint32_t i = 0; i <= 8; ++i) {
      const double size = i % 3 == 0 ? 1.584 : 1.08;
      const double along = (2.1 * i + 5 + 0.7 * (look.phase % 3)) * 0.72;
      const double across = (static_cast<double>((look.phase + i) % 3) - 1) * 3 * 0.72;
      const Colour trail{0.3, 0.94, 0.86, fade * (0.95 - 0.065 * i)};
      fill_square(image, 18.32 - look.ux * along - look.uy * across, 18.32 - look.uy * along + look.ux * across,
                  size, trail);
    }
  }

  for (std::size_t r = 0; r < kArrowMask.size(); ++r) {
    for (std::size_t j = 0; j < kArrowMask[r].size(); ++j) {
      const char cell = kArrowMask[r][j];
      if (cell == '.') continue;
      const bool shimmer = cell == 'T' && look.phase >= 1 && (r + j + look.phase) % 4 == 0;
      const double offset = shimmer ? 0.252 : 0;
      stroked_cell(image, kAiCursorHotSpot + kPitch * j - look.ux * offset,
                   kAiCursorHotSpot + kPitch * r - look.uy * offset,
                   cell == 'X' ? kOutline : shimmer ? kShimmer : kFill);
    }
  }
  return image;
}

}  // namespace halvix
