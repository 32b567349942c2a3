#pragma once
// The flight home's memory of relay calls: the latest merged feed item of every call seen, when each was
// last sighted and when it ended, and which are in flight. A sighting older than what is known never rolls
// a call back; only a late first phase may still move its start earlier. Calls that are not in flight and
// were not sighted for 300 s are forgotten, so the memory stays bounded.
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

#include "home/core/FlightFeedItem.h"

class FlightCallMemory {
 public:
  static constexpr double kWindow = 300;  // seconds a finished call is remembered and counted in the average
  static constexpr double kRecentWindow = 60;  // seconds a started call counts as recent

  struct Sighting {
    FlightFeedItem item;  // what the feed row shows now
    bool late = false;  // a late first phase: refresh the row without animation, metrics unchanged
  };

  // Merges a sighting at `at`; absent when it changes no row.
  std::optional<Sighting> remember(const FlightFeedItem& item, FlightTime at);

  // Calls whose start lies in [now - 60 s, now].
  int recentCount(FlightTime now) const;
  // Forgets the calls not in flight whose last sighting is more than 300 s before `now`.
  void prune(FlightTime now);
  // Mean duration of the finished calls that ended in (now - 300 s, now]; absent when there is none.
  std::optional<double> averageMs(FlightTime now) const;
  void clear();

  QHash<QString, FlightFeedItem> callItems;
  QHash<QString, FlightTime> callUpdatedAt;
  QHash<QString, FlightTime> callEndedAt;  // first final sighting; never moved
  QSet<QString> activeCalls;
  bool callsKnown = false;  // the last snapshot listed its calls, so activeCalls can be trusted
};

// "returned", "delivered" and "error".
bool isFinalCallPhase(const QString& phase);
