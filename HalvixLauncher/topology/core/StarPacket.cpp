#include "topology/core/StarPacket.h"

#include <algorithm>
#include <cmath>

namespace {

KitPoint bezier(const StarCurve& c, double q)
{
  const double u = 1 - q;
  const double a = u * u * u, b = 3 * u * u * q, d = 3 * u * q * q, e = q * q * q;
  return {a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x, a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y};
}

}  // namespace

KitPoint hubPoint(const FlightHub::Geometry& g, double angle)
{
  return {g.centerX + g.radius * std::cos(angle), g.centerY + g.radius * std::sin(angle)};
}

double hubAngle(const FlightHub::Geometry& g, KitPoint point)
{
  return std::atan2(point.y - g.centerY, point.x - g.centerX);
}

StarCurve curve(const StarNode& node, const FlightHub::Geometry& g, const std::optional<QString>& childId)
{
  const KitRect& r = node.rect;
  double y = r.y + r.height / 2;
  double fan = 0;
  const qsizetype row = node.isFocused && childId ? node.childIDs.indexOf(*childId) : -1;
  if (row >= 0) {
    const double n = double(node.childIDs.size());
    y = r.y + 58 + 22 * double(row);
    fan = (double(row) - (n - 1) / 2) * std::min(0.8 / std::max(n, 1.0), 0.1);
  }
  const double x = node.left ? r.x + r.width : r.x;
  const double lowest = g.top + 8, highest = g.bottom - 8;
  y = std::max(lowest, std::min(y, highest));  // an empty range leaves the top limit

  const double a = node.left ? node.angle - fan : node.angle + fan;
  const KitPoint rim = hubPoint(g, a);
  const double d = std::hypot(rim.x - x, rim.y - y);
  return {KitPoint{x, y}, KitPoint{x + 0.45 * (rim.x - x), y},
      KitPoint{rim.x + 0.32 * d * std::cos(a), rim.y + 0.32 * d * std::sin(a)}, rim};
}

double starTravelTime(const StarCurve& path)
{
  const double length = std::hypot(path[3].x - path[0].x, path[3].y - path[0].y);
  const double scaled = 1.15 * length / 380;
  return scaled >= 0.9 ? 0.9 : std::max(scaled, 0.45);
}

std::optional<KitPoint> packetPoint(const StarPacket& packet, const StarNode& origin, const StarNode& destination,
                                    const FlightHub::Geometry& g, double now)
{
  if (packet.timeoutAt) {
    // Coast around the hub from where the call timed out, slowing to a steady drift.
    const double e = now - *packet.timeoutAt;
    return hubPoint(g, packet.orbitStart + (1 - std::exp(-0.9 * e)) * 2.6 / 0.9 + 0.5 * e);
  }
  const double p = std::clamp(packet.t, 0.0, 1.0);
  switch (packet.stage) {
  case 0: {
    const double q = p < 0.5 ? 4 * p * p * p : 1 - std::pow(2 - 2 * p, 3) / 2;
    return bezier(curve(origin, g, packet.originChildId()), q);
  }
  case 1:
    return hubPoint(g, packet.orbitStart + (packet.orbitEnd - packet.orbitStart) * std::pow(p, 1.9));
  case 2:
  case 4:
    return hubPoint(g, packet.orbitEnd);
  case 3: {
    const double q = 1 - std::pow(1 - p, 3);
    const StarCurve c = curve(destination, g, packet.destinationChildId());
    return bezier({c[3], c[2], c[1], c[0]}, q);
  }
  default:
    return std::nullopt;
  }
}
