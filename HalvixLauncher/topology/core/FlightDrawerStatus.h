#pragma once
// The status pill of the node drawer: what the selected card's node is doing, or why it cannot be seen.
#include <QString>

#include "kit/core/DynamicColor.h"
#include "shell/core/FlightRelayState.h"
#include "topology/core/StarNode.h"

struct FlightDrawerStatus {
  QString text;
  DynColor color;

  friend bool operator==(const FlightDrawerStatus&, const FlightDrawerStatus&) = default;
};

FlightDrawerStatus flightDrawerStatus(const StarNode& node, FlightRelayState relayState);
