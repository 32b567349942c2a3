// The frames the main window gives itself where no window manager does: edges and corners dragged (the minimum
// size holds), and zoom back and forth.
#include <gtest/gtest.h>

#include "support/QtPrinting.h"

#include "kit/core/WindowFrameRules.h"

namespace {

const QSize kMinimum(700, 560);

TEST(WindowFrameRules, PressedEdgesFollowThePointerAndStopAtTheMinimumSize) {
  const QRect start(100, 100, 920, 760);
  const struct {
    const char* what;
    Qt::Edges edges;
    QPoint delta;
    QRect frame;
  } cases[] = {
      {"right out", Qt::RightEdge, {50, 30}, QRect(100, 100, 970, 760)},
      {"bottom in", Qt::BottomEdge, {9, -40}, QRect(100, 100, 920, 720)},
      {"left out", Qt::LeftEdge, {-30, 0}, QRect(70, 100, 950, 760)},
      {"left far in: the right edge stays", Qt::LeftEdge, {400, 0}, QRect(320, 100, 700, 760)},
      {"top far in", Qt::TopEdge, {0, 500}, QRect(100, 300, 920, 560)},
      {"bottom-right corner far in", Qt::BottomEdge | Qt::RightEdge, {-500, -500}, QRect(100, 100, 700, 560)},
      {"top-left corner out", Qt::TopEdge | Qt::LeftEdge, {-20, -10}, QRect(80, 90, 940, 770)},
      {"bottom-left corner", Qt::BottomEdge | Qt::LeftEdge, {40, 40}, QRect(140, 100, 880, 800)},
  };
  for (const auto& c : cases) EXPECT_EQ(resizedFrame(start, c.edges, c.delta, kMinimum), c.frame) << c.what;
}

TEST(WindowFrameRules, ZoomFillsTheAvailableAreaAndGivesTheFrameBack) {
  const QRect frame(260, 70, 920, 760);
  const QRect available(0, 0, 1440, 900);
  const ZoomStep zoomed = zoomStep(frame, available, kMinimum, std::nullopt);
  EXPECT_EQ(zoomed.frame, available);
  ASSERT_EQ(zoomed.unzoomed, frame);
  const ZoomStep back = zoomStep(zoomed.frame, available, kMinimum, zoomed.unzoomed);
  EXPECT_EQ(back.frame, frame);
  EXPECT_EQ(back.unzoomed, std::nullopt);
  // Moved or resized after its zoom, the window zooms again and keeps its new frame.
  const QRect moved = available.adjusted(30, 0, 30, 0);
  EXPECT_EQ(zoomStep(moved, available, kMinimum, frame).frame, available);
  EXPECT_EQ(zoomStep(moved, available, kMinimum, frame).unzoomed, moved);
  // A window that already fills the area has nothing to go back to.
  EXPECT_EQ(zoomStep(available, available, kMinimum, std::nullopt).frame, available);
  // On a screen smaller than the minimum size the zoomed frame keeps the minimum, and still goes back.
  const QRect small(0, 24, 640, 456);
  const ZoomStep onSmall = zoomStep(frame, small, kMinimum, std::nullopt);
  EXPECT_EQ(onSmall.frame, QRect(0, 24, 700, 560));
  EXPECT_EQ(zoomStep(onSmall.frame, small, kMinimum, onSmall.unzoomed).frame, frame);
}

}  // namespace
