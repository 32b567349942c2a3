#include "shell/core/ShellGeometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace ShellGeometry {

QSizeF initialContentSize(const std::optional<QRectF>& visibleFrame) {
  const QRectF frame = visibleFrame.value_or(QRectF(0, 0, 920, 800));
  return {std::clamp(frame.width() - 48, 800.0, 920.0), std::clamp(frame.height() - 48, 560.0, 760.0)};
}

std::optional<double> shellWidthOverride(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  const QByteArray bytes = text->toUtf8();
  double value = 0;
  // from_chars takes no white space and ignores the locale: the whole text must be the number.
  const auto [end, error] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
  if (error != std::errc() || end != bytes.constData() + bytes.size() || !std::isfinite(value)) return std::nullopt;
  return std::max(std::min(value, 2000.0), kMinimumContentSize.width());
}

QPointF windowButtonCentre(int index, double buttonWidth) {
  return {14 + buttonWidth / 2 + 20.0 * index, kTitleStripHeight / 2};
}

bool sidebarCollapsedFor(double windowWidth, std::optional<bool> manualChoice) {
  return manualChoice.value_or(windowWidth < kCollapseBelowWidth);
}

double expandedSidebarWidth(std::optional<double> stored) {
  if (stored && std::isfinite(*stored) && *stored > 0) return std::clamp(*stored, 200.0, 240.0);
  return kDefaultSidebarWidth;
}

std::optional<double> draggedSidebarWidth(double width, bool collapsed) {
  if (collapsed || !std::isfinite(width)) return std::nullopt;
  return std::clamp(width, 200.0, 240.0);
}

QRectF indicatorFrame(double midY) { return {0, midY - 10, 2, 20}; }

}  // namespace ShellGeometry
