#include "kit/core/KitGeometry.h"

#include <algorithm>
#include <cmath>

std::optional<KitRect> hairlineRect(double x0, double x1, double top, double devicePixelRatio)
{
    const double scale = devicePixelRatio > 0 ? devicePixelRatio : 1;
    const double left = std::round(x0 * scale);
    const double right = std::round(x1 * scale);
    const double topPixel = std::round(top * scale);
    if (!(left < right))
        return std::nullopt;
    return KitRect{left / scale, topPixel / scale, (right - left) / scale, 1 / scale};
}

Span rowSeparatorSpan(double inset, double width)
{
    return {inset, width - 16};
}

std::vector<Segment> readinessMeterSegments(double width, double height, int total, int value)
{
    std::vector<Segment> segments;
    if (total <= 0)
        return segments;
    const double segmentWidth = (width - 3.0 * (total - 1)) / total;
    for (int i = 0; i < total; ++i)
        segments.push_back({{i * (segmentWidth + 3), 0, segmentWidth, height},
                            i < value ? SegmentFill::signal : SegmentFill::neutral});
    return segments;
}

std::vector<Segment> countdownBarSegments(double width, double height, double fraction)
{
    const int count = std::max(1, static_cast<int>(std::floor((width + 2) / 6)));
    const double segmentWidth = (width - 2.0 * (count - 1)) / count;
    // A tolerance keeps products that should be whole (7/25 · 25) from rounding up to the next segment.
    const double wanted = std::ceil(fraction * count - 1e-9);
    const int lit = static_cast<int>(std::clamp(std::isnan(wanted) ? 0.0 : wanted, 0.0, double(count)));
    const SegmentFill litFill = fraction <= 0.1 ? SegmentFill::bad : SegmentFill::signal;
    std::vector<Segment> segments;
    for (int i = 0; i < count; ++i)
        segments.push_back({{i * (segmentWidth + 2), 0, segmentWidth, height}, i < lit ? litFill : SegmentFill::neutral});
    return segments;
}

BadgeLayout badgeLayout(double width, double height, bool filled, bool hasDot, double textHeight)
{
    BadgeLayout layout;
    const double midY = height / 2;
    double textX = 9;
    if (filled) {
        layout.mark = BadgeLayout::Mark::check;
        // The mark dips 3 points below the middle, then rises 3.5 above it.
        layout.check = {{9.5, midY}, {12.5, midY + 3}, {17, midY - 3.5}};
        textX = 21;
    } else if (hasDot) {
        layout.mark = BadgeLayout::Mark::dot;
        layout.dot = {9, midY - 3.5, 7, 7};
        textX = 21;
    }
    layout.text = {textX, midY - textHeight / 2, std::max(0.0, width - textX - 9), textHeight};
    return layout;
}

double badgeIntrinsicWidth(double textWidth, bool filled, bool hasDot)
{
    return std::ceil(textWidth) + (filled || hasDot ? 32 : 20);
}

double actionButtonIntrinsicWidth(double titleWidth, bool hasImage)
{
    return std::ceil(titleWidth) + 32 + (hasImage ? 20 : 0);
}

KitRect compactSwitchKnob(double width, double height, bool on)
{
    return {on ? width - 18 : 2, (height - 16) / 2, 16, 16};
}

KitPoint techBackdropGlowCentre(double width, double height)
{
    // Ten points above the top edge.
    return {std::min(0.2 * width, 180.0), -10};
}

double techBackdropGlowRadius(double width, double height)
{
    return 0.75 * std::max(width, height);
}

std::vector<BackdropDot> techBackdropDots(double width, double height)
{
    std::vector<BackdropDot> dots;
    const KitPoint centre = techBackdropGlowCentre(width, height);
    const double radius = techBackdropGlowRadius(width, height);
    if (radius <= 0)
        return dots;
    // The grid starts 8 points from the left and from the bottom edge, every 16 points.
    for (double x = 8; x < width; x += 16) {
        for (double fromBottom = 8; fromBottom < height; fromBottom += 16) {
            const double y = height - fromBottom;
            const double strength = 1 - std::hypot(x - centre.x, y - centre.y) / radius;
            if (strength > 0.05)
                dots.push_back({{x, y - 1, 1, 1}, 0.045 * strength});
        }
    }
    return dots;
}
