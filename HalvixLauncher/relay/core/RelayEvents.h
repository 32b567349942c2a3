#pragma once
// One page of the relay's call events: its validity (all or nothing), the window of event ids already
// delivered, and the replay flag of events caught up after an expired cursor.
#include "relay/core/FlightTopologySnapshot.h"

#include <QJsonObject>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

struct RelayEventsPage {
  QString cursor;
  std::vector<QJsonObject> events;
};

// Every event has its eight ids as non-empty texts, a "ts" with a zone, one of the nine phases and one of
// the five operations, compared exactly. An empty list is valid.
bool validEvents(const std::vector<QJsonObject>& events);

// The page in a reply body: a non-empty "cursor" and "events" that are all valid; none otherwise.
std::optional<RelayEventsPage> readRelayEventsPage(const std::optional<QJsonObject>& body);

// The ids delivered to the owner, oldest first, at most `kCapacity`: an id still held is not delivered
// again; one that left the window is.
class SeenEventWindow {
 public:
  static constexpr std::size_t kCapacity = 5000;

  // True when `id` was not held: it is now, and the oldest id leaves when the window is over capacity.
  bool admit(const QString& id);
  void clear();
  std::size_t size() const { return seenOrder_.size(); }

 private:
  QSet<QString> seen_;
  std::deque<QString> seenOrder_;
};

// Hands each event of an accepted page whose id the window did not hold to `deliver`, in page order, with
// its replay flag (see isReplay). `deliver` answers whether to go on with the rest of the page.
void deliverEvents(const RelayEventsPage& page, SeenEventWindow& seen, bool draining, std::optional<FlightTime> recoveryCutoff,
                   const std::function<bool(const QJsonObject& event, bool replay)>& deliver);

// While draining, an event at or before the recovery snapshot's server time (or with an unreadable time, or
// with no cutoff at all) is already contained in that snapshot. Outside draining nothing is a replay.
bool isReplay(const QJsonObject& event, bool draining, std::optional<FlightTime> recoveryCutoff);
