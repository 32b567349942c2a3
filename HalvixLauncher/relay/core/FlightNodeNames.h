#pragma once
// Names derived from a topology node, shared by the diagram, the home page and the event intake.
#include <QString>

#include "relay/core/FlightTopologySnapshot.h"

// The account behind an AI client: its label, else its alias, else its name.
QString accountName(const FlightTopologyNode& node);
// The name spoken and shown for a node: its full name, else "name · account" when the account differs from
// the name, else the name.
QString accessibleName(const FlightTopologyNode& node);
// Client nodes of one product and trust level share this key: product key (or name), then ":self-reported"
// or ":trusted".
QString groupKey(const FlightTopologyNode& node);
