#pragma once
// A stream of relay call events made up as time passes, for runs that need steady traffic (benchmarks, demos):
// calls start at a fixed rate, each goes through the listed phases evenly over a fixed span, and the calls take
// the listed routes in turn. Event times are whole milliseconds after the stream's start; a page holds the events
// after the cursor up to a moment, and its cursor names that moment.
//
// Scenario member (scenario.hpp):
//   "event_stream": {"calls_per_second": 20,
//                    "span_ms": 900,                         first to last phase of one call (default 600)
//                    "phases": ["received", "acked", ...],   default received, dispatched, acked, started,
//                                                            returned, delivered
//                    "tool": "read_file", "op": "read",      the defaults
//                    "routes": [{"conversationId", "bindingId", "linkId", "clientId", "machineId"}, ...]}
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <optional>

namespace fake_relay {

class EventStream {
 public:
  // Throws std::runtime_error when the member is malformed (no rate, no routes).
  EventStream(const QJsonObject& settings, const QDateTime& start);

  // The position of a page cursor ("t" and the milliseconds after the start); absent for a foreign cursor.
  static std::optional<qint64> cursorTime(const QString& cursor);
  static QString cursorAt(qint64 milliseconds);

  // Milliseconds since the start at `now`.
  qint64 elapsed(const QDateTime& now) const { return start_.msecsTo(now); }
  // The events in (after, until], in time order.
  QJsonArray events(qint64 after, qint64 until) const;
  // The time of the first event later than `after`.
  qint64 nextEventAfter(qint64 after) const;

 private:
  QJsonObject event(qint64 call, int phase) const;
  qint64 phaseTime(qint64 call, int phase) const;

  QDateTime start_;
  double rate_ = 1;
  qint64 span_ = 600;
  QStringList phases_;
  QString tool_;
  QString op_;
  QJsonArray routes_;
};

}  // namespace fake_relay
