#pragma once
// One animated call on the diagram and the path it travels: from its origin card to the hub, around the hub,
// and from the hub to its destination card.
#include <QString>

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "kit/core/KitGeometry.h"
#include "topology/core/FlightHubLayout.h"
#include "topology/core/StarNode.h"

struct StarPacket {
  QString id;  // call id
  QString leftId;   // client
  QString rightId;  // machine
  bool returning = false;  // starts at the machine and ends at the client
  QString conversationId;
  QString bindingId;
  QString observed;  // latest phase seen for the call
  std::optional<QString> failedAt;
  // 0 leaving the origin, 1 orbiting the hub, 2 resting at the hub exit, 3 travelling to the destination,
  // 4 waiting at the hub until the call has reached the machine.
  int stage = 0;
  double t = 0;  // progress within the stage (0...1), or seconds spent in stage 2
  double started = 0;  // media time of creation
  std::vector<std::pair<KitPoint, double>> trail;  // recent positions with their media time
  double orbitStart = 0;
  double orbitEnd = 0;
  std::optional<double> timeoutAt;  // media time
  double waitingSince = 0;  // media time the packet entered stage 4
  double hold = 0;  // seconds resting in stage 2

  const QString& originId() const { return returning ? rightId : leftId; }
  const QString& destinationId() const { return returning ? leftId : rightId; }
  // The row of the origin card the packet leaves from, and of the destination card it arrives at.
  const QString& originChildId() const { return returning ? bindingId : conversationId; }
  const QString& destinationChildId() const { return returning ? conversationId : bindingId; }
};

using StarCurve = std::array<KitPoint, 4>;

// Control points of the cubic path from a laid-out card (from the row `childId` of an open card) to the hub rim.
StarCurve curve(const StarNode& node, const FlightHub::Geometry& geometry, const std::optional<QString>& childId);

// Seconds a packet takes along a curve: longer curves take longer, between 0.45 and 0.9 s.
double starTravelTime(const StarCurve& path);

// The point on the hub circle at an angle.
KitPoint hubPoint(const FlightHub::Geometry& geometry, double angle);
// The hub angle of a point, seen from the hub's centre.
double hubAngle(const FlightHub::Geometry& geometry, KitPoint point);

// Where a packet is drawn at media time `now`; none for a stage outside 0...4.
std::optional<KitPoint> packetPoint(const StarPacket& packet, const StarNode& origin, const StarNode& destination,
                                    const FlightHub::Geometry& geometry, double now);
