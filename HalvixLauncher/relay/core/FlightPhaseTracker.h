#pragma once
// Remembers, per key (a conversation id or a link id), the phase history of every call seen on it, and turns
// each new observation into one answer for the key: its phase now, since when, whether execution began, where
// it failed and how many calls are still in flight. Observations arrive out of order, twice, late or with gaps;
// the tracker refuses the ones that would move a call backwards.
#include <QHash>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

#include "relay/core/FlightTopologySnapshot.h"

class FlightPhaseTracker {
 public:
  struct Call {
    FlightTime started = 0;  // earliest accepted observation time
    FlightTime updated = 0;  // time of the last accepted observation
    QString phase;
    std::optional<QString> previousPhase;
    std::optional<FlightTime> executionStartedAt;  // first accepted "started"; never changed once set
    std::optional<QString> failedAt;  // of the last accepted observation
    bool terminal = false;  // "returned", "delivered" or "error"

    friend bool operator==(const Call&, const Call&) = default;
  };

  struct Update {
    QString phase;  // of the key's representative call
    std::optional<QString> previousPhase;
    FlightTime started = 0;
    std::optional<FlightTime> executionStartedAt;
    std::optional<QString> failedAt;
    int inflightCount = 0;  // calls of the key that are not terminal
    bool firstObservation = false;  // the observed call was new

    friend bool operator==(const Update&, const Update&) = default;
  };

  // A key keeps at most this many calls as long as enough of them are finished.
  static constexpr qsizetype kCallsPerKey = 256;
  // Beyond this many calls a key loses its least recently updated ones, finished or not.
  static constexpr qsizetype kHardCallsPerKey = 1024;
  // Beyond this many keys the least recently observed keys are forgotten.
  static constexpr qsizetype kMaxKeys = 4096;

  // Absent when the observation is refused (unknown phase, "delivered" the relay does not report, a call
  // moving backwards or observed after it ended); nothing changes then. "request" and "response" stand for
  // "received" and "returned".
  std::optional<Update> apply(const QString& conversationId, const QString& callId, const QString& phase,
                              FlightTime at, const std::optional<QString>& failedAt, bool supportsDelivered);

  // Forgets the calls that the relay no longer lists (`active`) and that nothing touched after `at`; finished
  // calls stay, so late events about them are still refused.
  void reconcile(const QSet<QString>& active, FlightTime at);

  void reset();

  qsizetype keyCount() const { return conversations_.size(); }
  qsizetype callCount(const QString& key) const;
  std::optional<Call> call(const QString& key, const QString& callId) const;

 private:
  struct KeyTable {
    QHash<QString, Call> calls;
    std::uint64_t touched = 0;  // apply counter of the key's last accepted observation
  };

  void limitKeyTable(QHash<QString, Call>& calls, const QString& keep) const;
  void limitKeys(const QString& keep);

  QHash<QString, KeyTable> conversations_;
  std::uint64_t applied_ = 0;
};
