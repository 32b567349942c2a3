#pragma once
// The order of the machines in a snapshot: this Mac first, then machines with calls in flight, then online
// before offline or unknown, then by name the way a file browser sorts file names. An offline and an
// unknown machine are not ordered against each other, so the rule is no strict weak order: it is applied
// by a stable insertion sort (equal and unordered machines keep their document order), which stays well
// defined for such a rule where the standard library's sorts do not.
#include "relay/core/FlightTopologySnapshot.h"

#include <vector>

void orderMachines(std::vector<FlightTopologyNode>& machines, const std::vector<FlightBinding>& bindings);
