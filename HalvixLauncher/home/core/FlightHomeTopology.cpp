// The flight home's intake of topology snapshots: merging a snapshot with what the event stream showed,
// the failure locations it restores, and the fading of finished conversations and links.
#include <QSet>

#include <algorithm>
#include <limits>

#include "home/core/FlightHome.h"
#include "relay/core/JsonMembers.h"

namespace {

constexpr FlightTime kDistantPast = -std::numeric_limits<double>::infinity();

bool isReturned(const std::optional<QString>& phase) { return phase == QLatin1String("returned"); }
bool isReturnedOrError(const std::optional<QString>& phase) {
  return phase == QLatin1String("returned") || phase == QLatin1String("error");
}

template <typename T>
T* firstWithId(std::vector<T>& list, const QString& id) {
  const auto found = std::find_if(list.begin(), list.end(), [&](const T& element) { return element.id == id; });
  return found == list.end() ? nullptr : &*found;
}

// The raw wire element of a list member with this "id" whose "lastEventAt" text is `timestamp`.
bool rawElementAt(const QJsonObject& wire, const char* member, const QString& id, const QString& timestamp) {
  const auto elements = relay_json::objects(wire, member).value_or(std::vector<QJsonObject>{});
  return std::any_of(elements.begin(), elements.end(), [&](const QJsonObject& element) {
    return relay_json::text(element, "id") == id && relay_json::text(element, "lastEventAt") == timestamp;
  });
}

}  // namespace

void FlightHome::receiveTopology(const FlightTopologySnapshot& snapshot) {
  if (relay().facts().eventStreamSucceeded != false) serviceStatus.reset();
  if (views_.showDiagram) views_.showDiagram();
  FlightTopologySnapshot s = snapshot;

  if (s.generatedAt && s.wirePayload.contains(QStringLiteral("calls"))) {
    QSet<QString> active;
    for (const FlightCall& call : s.calls) active.insert(call.id);
    phaseTracker.reconcile(active, *s.generatedAt);
    linkPhaseTracker.reconcile(active, *s.generatedAt);
  }
  applyKnownFailures(s);

  std::vector<FlightCall> ordered = s.calls;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const FlightCall& a, const FlightCall& b) { return a.receivedAt < b.receivedAt; });
  QSet<QString> conversationsSeen;
  QSet<QString> linksSeen;
  for (const FlightCall& call : ordered) {
    const auto observe = [&](const QString& phase, FlightTime at) {
      phaseTracker.apply(call.conversationId, call.id, phase, at, std::nullopt, s.phaseSupportDelivered);
      linkPhaseTracker.apply(call.linkId, call.id, phase, at, std::nullopt, s.phaseSupportDelivered);
    };
    observe(QStringLiteral("received"), call.receivedAt);
    observe(call.progressPhase, call.startedAt.value_or(call.lastPhaseAt));
    if (call.phase != call.progressPhase) observe(call.phase, call.lastPhaseAt);
    // The conversation and the link show the call that reached the relay first.
    if (!conversationsSeen.contains(call.conversationId)) {
      conversationsSeen.insert(call.conversationId);
      if (FlightConversation* conversation = firstWithId(s.conversations, call.conversationId)) {
        conversation->executionStartedAt = call.startedAt;
        conversation->previousPhase = call.progressPhase;
        conversation->lastPhase = call.phase;
      }
    }
    if (!linksSeen.contains(call.linkId)) {
      linksSeen.insert(call.linkId);
      if (FlightLink* link = firstWithId(s.links, call.linkId)) {
        link->executionStartedAt = call.startedAt;
        link->previousPhase = call.progressPhase;
        link->lastPhase = call.phase;
      }
    }
  }

  const FlightTime n = now();
  for (FlightConversation& conversation : s.conversations) {
    if (conversation.inflightCount == 0 && isReturned(conversation.lastPhase) && conversation.phaseStartedAt &&
        *conversation.phaseStartedAt <= n - kReturnedConversationHold)
      conversation.lastPhase.reset();
  }
  // Links the event stream moved after the relay generated the snapshot keep their live state.
  if (s.generatedAt) {
    for (const FlightLink& live : topology_.snapshot().links) {
      if (!(live.lastEventAt.value_or(kDistantPast) > *s.generatedAt)) continue;
      if (FlightLink* link = firstWithId(s.links, live.id)) *link = live;
    }
  }
  for (FlightLink& link : s.links) {
    if (link.inflightCount == 0 && isReturnedOrError(link.lastPhase) && link.lastEventAt &&
        *link.lastEventAt <= n - kFinishedLinkHold) {
      link.lastPhase.reset();
      link.failedAt.reset();
    }
  }

  setSnapshot(s);
  reconcileFeed(s);
  if (owner_)
    if (FlightHistoryController* history = owner_->historyController()) history->updateTopology(s);
  updateRelayState();

  for (const FlightLink& link : s.links) {
    if (link.inflightCount == 0 && isReturnedOrError(link.lastPhase) && link.lastEventAt)
      expireLink(link.id, *link.lastEventAt);
  }
  for (const FlightConversation& conversation : s.conversations) {
    if (conversation.inflightCount != 0 || !isReturned(conversation.lastPhase) || !conversation.phaseStartedAt)
      continue;
    const double elapsed = now() - *conversation.phaseStartedAt;
    later(std::max(0.0, kReturnedConversationHold - elapsed),
          [id = conversation.id, started = conversation.phaseStartedAt](FlightHome& home) {
            FlightTopologySnapshot current = home.snapshot();
            FlightConversation* faded = firstWithId(current.conversations, id);
            // A new call or a newer phase has taken over.
            if (!faded || !isReturned(faded->lastPhase) || faded->inflightCount != 0 || faded->phaseStartedAt != started)
              return;
            faded->lastPhase.reset();
            home.setSnapshot(std::move(current));
          });
  }
}

void FlightHome::expireLink(const QString& linkId, FlightTime at) {
  later(std::max(0.0, kFinishedLinkHold - (now() - at)), [linkId, at](FlightHome& home) {
    FlightTopologySnapshot current = home.snapshot();
    FlightLink* link = firstWithId(current.links, linkId);
    // A newer event touched the link, or a call is in flight.
    if (!link || link->lastEventAt != at || link->inflightCount != 0) return;
    link->lastPhase.reset();
    link->previousPhase.reset();
    link->failedAt.reset();
    home.setSnapshot(std::move(current));
  });
}

void FlightHome::applyKnownFailures(FlightTopologySnapshot& snapshot) const {
  if (snapshot.links.empty()) return;
  for (FlightLink& link : snapshot.links) {
    if (link.lastPhase != QLatin1String("error")) continue;
    const auto evidence = failureEvidence.find(link.id);
    // The failure in the snapshot must be the one that was observed: same "lastEventAt" text.
    if (!evidence || !rawElementAt(snapshot.wirePayload, "links", link.id, evidence->timestamp)) continue;
    link.failedAt = evidence->location;
    const auto conversation = std::find_if(
        snapshot.conversations.begin(), snapshot.conversations.end(), [&](const FlightConversation& candidate) {
          return candidate.id == link.conversationId && candidate.lastPhase == QLatin1String("error");
        });
    if (conversation != snapshot.conversations.end() &&
        rawElementAt(snapshot.wirePayload, "conversations", conversation->id, evidence->timestamp))
      conversation->failedAt = evidence->location;
  }
}

std::vector<FlightLink> FlightHome::linksOfBinding(const QString& bindingId) const {
  std::vector<FlightLink> result;
  for (const FlightLink& link : snapshot().links)
    if (link.bindingId == bindingId) result.push_back(link);
  return result;
}
