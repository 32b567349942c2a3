#include "kit/core/WindowFrameRules.h"

#include <algorithm>

namespace {

// One side of the frame along one axis: from `start` to `end` (inclusive) with `low` and `high` the edges that
// may move, by `delta`, keeping at least `minimum`.
std::pair<int, int> resizedSpan(int start, int end, bool low, bool high, int delta, int minimum) {
  if (high) end = std::max(end + delta, start + minimum - 1);
  if (low) start = std::min(start + delta, end - minimum + 1);
  return {start, end};
}

}  // namespace

QRect resizedFrame(const QRect& start, Qt::Edges edges, QPoint delta, QSize minimum) {
  const auto [left, right] = resizedSpan(start.left(), start.right(), edges & Qt::LeftEdge, edges & Qt::RightEdge,
                                         delta.x(), minimum.width());
  const auto [top, bottom] = resizedSpan(start.top(), start.bottom(), edges & Qt::TopEdge, edges & Qt::BottomEdge,
                                         delta.y(), minimum.height());
  return QRect(QPoint(left, top), QPoint(right, bottom));
}

ZoomStep zoomStep(const QRect& current, const QRect& available, QSize minimum, const std::optional<QRect>& unzoomed) {
  const QRect zoomed(available.topLeft(), available.size().expandedTo(minimum));
  if (current == zoomed) return {unzoomed.value_or(zoomed), std::nullopt};
  return {zoomed, current};
}
