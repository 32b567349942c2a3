#pragma once
// The node drawer's derived values: its key-value facts and the vertical geometry of its children list and
// button row. Recomputed from the content and the drawer's height whenever they are needed.
#include <QPair>
#include <QString>

#include <optional>
#include <vector>

#include "topology/core/FlightNodeDrawerContent.h"

using FlightDrawerFact = QPair<QString, QString>;

// ("系统" or "账户", subtitle), the online time, the observed calls and the calls in flight.
std::vector<FlightDrawerFact> flightDrawerFacts(const std::optional<FlightNodeDrawerContent>& content);
// "59s", "1m 0s", "1h 0m": whole seconds, negative counted as 0.
QString flightOnlineText(double seconds);

struct FlightDrawerGeometry {
  static constexpr double kFactsTop = 123;
  static constexpr double kFactPitch = 24;
  static constexpr double kChildPitch = 26;
  static constexpr double kChildHeight = 24;

  double listTop = 0;  // L
  double buttonsTop = 0;  // B
  double visibleHeight = 0;  // what the clipped list shows
  double maxScroll = 0;

  FlightDrawerGeometry(int facts, int children, double height);
  // The list offset after a wheel step of `delta` points, within 0...maxScroll.
  double scrolled(double offset, double delta) const;
};
