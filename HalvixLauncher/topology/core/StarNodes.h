#pragma once
// The diagram's cards built from a relay snapshot: one per client (its conversations as rows) and one per
// machine (its folders as rows), each column in the user's remembered order.
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

#include "relay/core/FlightTopologySnapshot.h"
#include "topology/core/StarNode.h"

// Remembered ids first, in the order's sequence (first occurrence counts), then the other nodes in their
// list order; ids matching no node are ignored.
std::vector<StarNode> ordered(std::vector<StarNode> nodes, const QStringList& order);

// The local calendar day of an instant (as a Julian day): the rows of conversations started on it show their
// time, those of earlier days their date.
qint64 starNodeDay(FlightTime t);
// The instants [first, end) of that local day.
std::pair<FlightTime, FlightTime> starNodeDaySpan(FlightTime t);

// Clients in `leftOrder`, then machines in `rightOrder`. `now` decides whether a conversation started today
// (shown as its time) or earlier (shown as its date).
std::vector<StarNode> buildStarNodes(const FlightTopologySnapshot& snapshot, const QStringList& leftOrder,
                                     const QStringList& rightOrder, FlightTime now);
