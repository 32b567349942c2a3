// The AI cursor's image: the arrow is always there, the trail only while gliding and fading out, the ring
// only while pulsing, growing outwards and fading.
#include <gtest/gtest.h>

#include "macos/cursor/ai_cursor_image.hpp"

namespace halvix {
namespace {

std::uint8_t alpha_at(const plat::Image& image, int x, int y) { return image.rgba[(y * image.width + x) * 4 + 3]; }

// How many pixels left of the arrow (x < 13) are not fully transparent.
int pixels_left_of_arrow(const plat::Image& image) {
  int count = 0;
  for (int y = 0; y < static_cast<int>(image.height); ++y) {
    for (int x = 0; x < 13; ++x) count += alpha_at(image, x, y) != 0;
  }
  return count;
}

TEST(AiCursorImage, ArrowTrailAndRing) {
  const plat::Image bare = draw_ai_cursor_image({});
  ASSERT_EQ(bare.width, 44u);
  ASSERT_EQ(bare.height, 48u);
  ASSERT_EQ(bare.rgba.size(), 44u * 48u * 4u);
  // The arrow's tip sits at (14, 14): the pixel there is opaque, the one above-left of it empty.
  EXPECT_EQ(alpha_at(bare, 14, 14), 255);
  EXPECT_EQ(alpha_at(bare, 12, 12), 0);
  EXPECT_EQ(pixels_left_of_arrow(bare), 0);

  // A glide to the right leaves its trail behind (to the left) until it has faded out.
  struct Case {
    AiCursorLook look;
    bool trail;
  };
  const Case cases[] = {{{1, 0, 1, 0, 0}, true},  {{1, 0, 5, 0, 3}, true}, {{1, 0, 1, 0, 8}, false},
                        {{1, 0, 0, 0, 0}, false}, {{-1, 0, 2, 0, 0}, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(pixels_left_of_arrow(draw_ai_cursor_image(c.look)) > 0, c.trail)
        << "phase " << c.look.phase << " fade " << c.look.fade << " ux " << c.look.ux;
  }

  // The ring's right-hand square is centred ring + 2 points right of the tip and fades as it grows.
  const plat::Image first = draw_ai_cursor_image({0, 0, 0, 1, 8});
  const plat::Image late = draw_ai_cursor_image({0, 0, 0, 9, 8});
  EXPECT_GT(alpha_at(first, 17, 14), 0);
  EXPECT_EQ(alpha_at(bare, 17, 14), 0);
  EXPECT_GT(alpha_at(late, 25, 14), 0);
  EXPECT_LT(alpha_at(late, 25, 14), alpha_at(first, 17, 14));
  EXPECT_EQ(alpha_at(first, 25, 14), 0);
}

}  // namespace
}  // namespace halvix
