// The flight home's intake of relay call events: one event moves the trackers, patches the diagram's
// snapshot, records failures and background programs, becomes a feed row and may animate the diagram.
#include <QSet>

#include <algorithm>
#include <cmath>

#include "home/core/FlightEventTexts.h"
#include "home/core/FlightHome.h"
#include "relay/core/InternetDateTime.h"
#include "relay/core/JsonMembers.h"

namespace {

bool isNinePhase(const QString& phase) {
  static const QSet<QString> phases = {"received", "dispatched", "acked", "started", "returned",
                                       "delivered", "error",     "timeout", "canceled"};
  return phases.contains(phase);
}

bool keepsCallInFlight(const QString& phase) {
  static const QSet<QString> phases = {"received", "dispatched", "acked", "started", "timeout", "canceled"};
  return phases.contains(phase);
}

// The "ts" member on the local clock; absent when it is no internet date-time.
std::optional<FlightTime> eventTime(const QJsonObject& event, double clockOffset) {
  const auto ts = relay_json::text(event, "ts");
  if (!ts) return std::nullopt;
  const auto parsed = readInternetDateTime(*ts);
  if (!parsed) return std::nullopt;
  return *parsed + clockOffset;
}

}  // namespace

void FlightHome::receiveEvent(const QJsonObject& event, double clockOffset, bool replay) {
  if (placeEvent(event, clockOffset, replay) || replay) return;
  // The diagram still pulses for a recent event the intake did not place.
  const auto time = eventTime(event, clockOffset);
  if (!time || std::abs(*time - now()) >= kAnimatedAge) return;
  topology_.receive(QString(), QString(), QStringLiteral("other"), QString(), std::nullopt, QStringLiteral("unknown"),
                    relay_json::text(event, "id").value_or(QString()), std::nullopt, *time);
}

bool FlightHome::placeEvent(const QJsonObject& event, double clockOffset, bool replay) {
  using relay_json::text;
  const auto id = text(event, "id");
  const auto conversationId = text(event, "conversationId");
  const auto bindingId = text(event, "bindingId");
  const auto op = text(event, "op");
  const auto phase = text(event, "phase");
  const auto callId = text(event, "callId");
  if (!id || !text(event, "ts") || !conversationId || !bindingId || !op || !phase || !callId) return false;
  const auto time = eventTime(event, clockOffset);
  if (!time) return false;
  const FlightTime at = *time;
  const std::optional<bool> ok = relay_json::boolean(event, "ok");
  const std::optional<QString> failedAt = text(event, "failedAt");

  // Copies: the snapshot is replaced while the event is applied.
  const FlightEventPlace place = FlightEventPlace::find(snapshot(), *conversationId, *bindingId);
  const auto& link = place.link;
  const bool supportsDelivered = snapshot().phaseSupportDelivered;
  const std::optional<FlightTime> generatedAt = snapshot().generatedAt;
  // The next snapshot repairs what this event leaves unpatched.
  if (!place.conversation || !place.binding || !link) relay().requestEarlySnapshot();
  const FlightEvent row = flightEventRow(event, at, place);

  if (*phase == QLatin1String("error") && failedAt &&
      (*failedAt == QLatin1String("relay") || *failedAt == QLatin1String("machine") ||
       *failedAt == QLatin1String("folder"))) {
    const std::optional<QString> failedLink = link ? std::optional<QString>(link->id) : text(event, "linkId");
    if (failedLink) failureEvidence.record(*failedLink, {*text(event, "ts"), *failedAt});
  }

  const QJsonValue background = event.value(QStringLiteral("background"));
  if (background.isObject()) {
    const auto programId = text(background.toObject(), "id");
    const auto state = text(background.toObject(), "state");
    if (programId && state) {
      topology_.backgroundChanged(*programId, *conversationId, *state);
      relay().requestEarlySnapshot();
    }
  }

  // Older than the snapshot: the snapshot already holds it.
  if (generatedAt && !(at > *generatedAt)) {
    FlightTopologySnapshot patched = snapshot();
    applyKnownFailures(patched);
    setSnapshot(std::move(patched));
    storeEvent(row, !replay);
    relay().requestEarlySnapshot();
    return false;
  }

  const auto updatedBefore = calls.callUpdatedAt.constFind(*callId);
  const bool newer = updatedBefore == calls.callUpdatedAt.cend() || !(*updatedBefore > at);
  storeEvent(row, !replay);
  if (newer) {
    if (isFinalCallPhase(*phase)) calls.activeCalls.remove(*callId);
    if (keepsCallInFlight(*phase)) calls.activeCalls.insert(*callId);
    updateMetrics();
  }

  const auto update = phaseTracker.apply(*conversationId, *callId, *phase, at, failedAt, supportsDelivered);
  if (!update) {
    if (background.isObject() || !isNinePhase(*phase)) relay().requestEarlySnapshot();
    return false;
  }
  const QString linkKey = link ? link->id : *conversationId + QLatin1Char(':') + *bindingId;
  const auto linkUpdate = linkPhaseTracker.apply(linkKey, *callId, *phase, at, failedAt, supportsDelivered);

  FlightTopologySnapshot patched = snapshot();
  if (isFinalCallPhase(*phase))
    std::erase_if(patched.calls, [&](const FlightCall& call) { return call.id == *callId; });
  const auto conversationIt = std::find_if(patched.conversations.begin(), patched.conversations.end(),
                                           [&](const FlightConversation& c) { return c.id == *conversationId; });
  if (conversationIt != patched.conversations.end()) {
    FlightConversation& c = *conversationIt;
    c.lastPhase = update->phase;
    c.previousPhase = update->previousPhase;
    c.phaseStartedAt = update->started;
    c.executionStartedAt = update->executionStartedAt;
    c.failedAt = update->failedAt;
    c.inflightCount = update->inflightCount;
    c.state = update->inflightCount >= 1                   ? QStringLiteral("inflight")
              : update->phase == QLatin1String("delivered") ? QStringLiteral("awaiting-model")
                                                            : QStringLiteral("idle");
    if (*phase == QLatin1String("returned")) c.lastReturnedAt = at;
  }
  if (linkUpdate) {
    const auto linkIt = std::find_if(patched.links.begin(), patched.links.end(), [&](const FlightLink& l) {
      return l.conversationId == *conversationId && l.bindingId == *bindingId;
    });
    if (linkIt != patched.links.end()) {
      FlightLink& l = *linkIt;
      l.lastPhase = linkUpdate->phase;
      l.previousPhase = linkUpdate->previousPhase;
      l.executionStartedAt = linkUpdate->executionStartedAt;
      l.failedAt = linkUpdate->failedAt;
      l.inflightCount = linkUpdate->inflightCount;
      l.lastEventAt = at;
      l.state = linkUpdate->inflightCount >= 1 ? QStringLiteral("inflight") : QStringLiteral("idle");
    }
  }
  const auto bindingIt = std::find_if(patched.bindings.begin(), patched.bindings.end(),
                                      [&](const FlightBinding& b) { return b.id == *bindingId; });
  if (bindingIt != patched.bindings.end()) {
    qint64 inflight = 0;
    for (const FlightLink& l : patched.links)
      if (l.bindingId == *bindingId) inflight += l.inflightCount;
    bindingIt->lastPhase = *phase;
    bindingIt->inflightCount = inflight;
    bindingIt->lastEventAt = at;
    bindingIt->state = inflight >= 1 ? QStringLiteral("inflight") : QStringLiteral("idle");
  }
  setSnapshot(std::move(patched));

  if (linkUpdate && link && linkUpdate->inflightCount == 0 &&
      (linkUpdate->phase == QLatin1String("returned") || linkUpdate->phase == QLatin1String("error")))
    expireLink(link->id, at);

  if (update->inflightCount == 0 && isFinalCallPhase(update->phase)) {
    const double delay = update->phase == QLatin1String("returned") ? kReturnedConversationHold
                         : update->phase == QLatin1String("error")  ? kErrorSettle
                                                                    : kDeliveredSettle;
    later(delay, [id = *conversationId, started = update->started](FlightHome& home) {
      FlightTopologySnapshot current = home.snapshot();
      const auto settled = std::find_if(current.conversations.begin(), current.conversations.end(),
                                        [&](const FlightConversation& c) { return c.id == id; });
      // New activity since: the conversation has moved on.
      if (settled == current.conversations.end() || settled->phaseStartedAt != started || settled->inflightCount != 0)
        return;
      settled->lastPhase.reset();
      settled->previousPhase.reset();
      settled->state = QStringLiteral("idle");
      home.setSnapshot(std::move(current));
    });
  }

  if (replay) return false;
  const double age = at - now();
  if (std::abs(age) < kAnimatedAge) {
    const QString reactionTarget = text(event, "reactionTarget").value_or(QStringLiteral("unknown"));
    topology_.receive(*conversationId, *bindingId, *op, *phase, failedAt, reactionTarget, *callId, ok, at);
    return true;
  }
  if (age >= -kRecentWriteAge && age <= -kAnimatedAge && *phase == QLatin1String("returned") &&
      *op == QLatin1String("write") && text(event, "reactionTarget") == QLatin1String("folder") && ok == true)
    topology_.recordCompletedWrite(*bindingId, *callId, at);
  return false;
}
