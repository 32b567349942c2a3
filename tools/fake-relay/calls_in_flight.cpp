#include "calls_in_flight.hpp"

#include <QDateTime>

#include <algorithm>
#include <optional>

namespace fake_relay {
namespace {

constexpr qsizetype kEndedRemembered = 4096;
// Calls whose end never comes (a stream without a final phase) are let go, oldest first.
constexpr std::size_t kRunningKept = 4096;

// The progress phases in order; the final ones end a call. "timeout" and "canceled" say only that a watcher
// stopped looking: the call keeps its progress.
std::optional<int> progressRank(const QString& phase) {
  static const QStringList order{"received", "dispatched", "acked", "started"};
  const qsizetype rank = order.indexOf(phase);
  return rank < 0 ? std::nullopt : std::optional<int>(int(rank));
}

bool isFinal(const QString& phase) { return phase == "returned" || phase == "delivered" || phase == "error"; }
bool isWatcherPhase(const QString& phase) { return phase == "timeout" || phase == "canceled"; }

QString normalised(QString phase) {
  if (phase == "request") return QStringLiteral("received");
  if (phase == "response") return QStringLiteral("returned");
  return phase;
}

QDateTime timeOf(const QJsonValue& text) { return QDateTime::fromString(text.toString(), Qt::ISODateWithMs); }

// The first link of `links` that joins this conversation and binding, preferring the one named `linkId`.
std::optional<QString> linkFor(const QJsonArray& links, const QJsonObject& call) {
  std::optional<QString> found;
  for (const QJsonValue value : links) {
    const QJsonObject link = value.toObject();
    if (link.value("conversationId") != call.value("conversationId") ||
        link.value("bindingId") != call.value("bindingId"))
      continue;
    if (link.value("id") == call.value("linkId")) return link.value("id").toString();
    if (!found) found = link.value("id").toString();
  }
  return found;
}

// What one conversation, binding or link shows of the calls on it.
struct Load {
  int count = 0;
  QString phase;  // of its oldest call, as the client's trackers show a key
  QJsonValue lastEventAt;
};

QJsonArray withLoads(const QJsonValue& items, const QHash<QString, Load>& loads) {
  QJsonArray filled;
  for (const QJsonValue value : items.toArray()) {
    QJsonObject item = value.toObject();
    const auto load = loads.constFind(item.value("id").toString());
    if (load != loads.cend()) {
      item.insert("inflightCount", load->count);
      item.insert("lastPhase", load->phase);
      item.insert("lastEventAt", load->lastEventAt);
      item.insert("state", QStringLiteral("inflight"));
    }
    filled.append(item);
  }
  return filled;
}

}  // namespace

void CallsInFlight::record(const QJsonArray& events) {
  for (const QJsonValue value : events) {
    const QJsonObject event = value.toObject();
    const QString callId = event.value("callId").toString();
    const QString phase = normalised(event.value("phase").toString());
    const QJsonValue ts = event.value("ts");
    const bool known = progressRank(phase) || isFinal(phase) || isWatcherPhase(phase);
    if (callId.isEmpty() || !event.value("conversationId").isString() || !event.value("bindingId").isString() ||
        !known || !timeOf(ts).isValid() || ended_.contains(callId))
      continue;
    if (isFinal(phase)) {
      end(callId);
      continue;
    }
    auto call = std::find_if(running_.begin(), running_.end(),
                             [&](const Call& each) { return each.wire.value("callId").toString() == callId; });
    if (call == running_.end()) {
      QJsonObject wire{{"callId", callId},
                       {"conversationId", event.value("conversationId")},
                       {"bindingId", event.value("bindingId")},
                       {"op", event.value("op").toString(QStringLiteral("other"))},
                       {"phase", phase},
                       {"progressPhase", QStringLiteral("received")},
                       {"receivedAt", ts},
                       {"lastPhaseAt", ts}};
      for (const char* member : {"linkId", "tool", "reactionTarget", "folder"})
        if (event.value(member).isString()) wire.insert(member, event.value(member));
      if (running_.size() == kRunningKept) running_.erase(running_.begin());
      running_.push_back({wire, 0});
      call = running_.end() - 1;
    }
    QJsonObject& wire = call->wire;
    if (phase == "received") {
      // A late first event still dates the call's start.
      if (timeOf(ts) < timeOf(wire.value("receivedAt"))) wire.insert("receivedAt", ts);
      if (call->progress > 0) continue;
    }
    const std::optional<int> rank = progressRank(phase);
    if (rank && *rank < call->progress) continue;
    if (rank) {
      call->progress = *rank;
      wire.insert("progressPhase", phase);
      if (phase == "started") wire.insert("startedAt", ts);
    }
    wire.insert("phase", phase);
    if (timeOf(ts) > timeOf(wire.value("lastPhaseAt"))) wire.insert("lastPhaseAt", ts);
  }
}

void CallsInFlight::end(const QString& callId) {
  std::erase_if(running_, [&](const Call& call) { return call.wire.value("callId").toString() == callId; });
  ended_.insert(callId);
  endedOrder_.push_back(callId);
  if (qsizetype(endedOrder_.size()) > kEndedRemembered) {
    ended_.remove(endedOrder_.front());
    endedOrder_.pop_front();
  }
}

QJsonObject CallsInFlight::fill(QJsonObject document) const {
  const QJsonArray links = document.value("links").toArray();
  QJsonArray calls;
  QHash<QString, Load> conversations, bindings, linkLoads;
  const auto count = [](QHash<QString, Load>& loads, const QString& id, const QJsonObject& call) {
    Load& load = loads[id];
    if (load.count++ == 0) load.phase = call.value("phase").toString();
    if (!load.lastEventAt.isString() || timeOf(call.value("lastPhaseAt")) > timeOf(load.lastEventAt))
      load.lastEventAt = call.value("lastPhaseAt");
  };
  for (const Call& running : running_) {
    QJsonObject call = running.wire;
    const std::optional<QString> link = linkFor(links, call);
    if (!link) continue;
    call.insert("linkId", *link);
    count(conversations, call.value("conversationId").toString(), call);
    count(bindings, call.value("bindingId").toString(), call);
    count(linkLoads, *link, call);
    calls.append(call);
  }
  document.insert("calls", calls);
  document.insert("conversations", withLoads(document.value("conversations"), conversations));
  document.insert("bindings", withLoads(document.value("bindings"), bindings));
  document.insert("links", withLoads(links, linkLoads));
  return document;
}

}  // namespace fake_relay
