#pragma once
// The calls that the event pages the fake relay has served left running, listed as a topology snapshot lists
// them. A call runs from its first event until one in "returned", "delivered" or "error"; its progress phase
// ("received", "dispatched", "acked", "started") never moves back, and a call that ended stays ended. A snapshot
// answer that asks for them ("in_flight", scenario.hpp) gets them as its "calls" and its conversations, bindings
// and links count them, so what a client reads in the snapshot agrees with the stream it has read.
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <deque>
#include <vector>

namespace fake_relay {

class CallsInFlight {
 public:
  // Takes the events of a page as it is served (its times filled in), in order. Events without a call id,
  // conversation, binding, a phase of a call or a time are passed over.
  void record(const QJsonArray& events);

  // The topology `document` with the calls in flight as its "calls", oldest first, each on the document's link
  // of its conversation and binding (a call on no link of the document is left out: no snapshot could hold it),
  // and "inflightCount", "lastPhase", "lastEventAt" and "state" of the conversations, bindings and links those
  // calls run on.
  QJsonObject fill(QJsonObject document) const;

 private:
  struct Call {
    QJsonObject wire;  // the snapshot's call object, its link as the events named it (if they did)
    int progress = 0;  // rank of its progress phase
  };

  void end(const QString& callId);

  std::vector<Call> running_;  // in order of their first event
  QSet<QString> ended_;
  std::deque<QString> endedOrder_;  // the most recent ended calls, so a late event does not start one again
};

}  // namespace fake_relay
