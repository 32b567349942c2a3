// The flight home's feed rows and its memory of calls, fed by events and snapshots.
#include <algorithm>

#include "home/core/FlightHome.h"
#include "relay/core/JsonMembers.h"

namespace {

template <typename T>
const T* findById(const std::vector<T>& list, const QString& id) {
  const auto found = std::find_if(list.begin(), list.end(), [&](const T& element) { return element.id == id; });
  return found == list.end() ? nullptr : &*found;
}

}  // namespace

void FlightHome::storeEvent(const FlightEvent& event, bool animated) {
  std::optional<FlightFeedItem> item = FlightFeedItem::fromEvent(event);
  if (!item || !event.sourceTime) return;
  const FlightTopologySnapshot& s = snapshot();
  const FlightConversation* conversation = event.conversationId ? findById(s.conversations, *event.conversationId) : nullptr;
  const FlightBinding* binding = event.bindingId ? findById(s.bindings, *event.bindingId) : nullptr;
  const FlightTopologyNode* machine = binding ? findById(s.machines, binding->machineId) : nullptr;
  if (!item->conversation && conversation && conversation->anonymous) item->conversation = kUnnamedConversation;
  if (!item->machineName && machine) item->machineName = machine->name;
  if (!item->project && binding && binding->kind == QLatin1String("folder")) item->project = binding->label;
  if (item->phase == QLatin1String("received")) item->startedAt = event.sourceTime;
  if (event.failed && item->phase == QLatin1String("returned")) item->phase = QStringLiteral("error");
  remember(*item, *event.sourceTime, animated);
}

void FlightHome::remember(const FlightFeedItem& item, FlightTime at, bool animated) {
  const auto sighting = calls.remember(item, at);
  if (!sighting) return;
  if (views_.feed) views_.feed->upsert(sighting->item, animated && !sighting->late);
  if (!sighting->late && !metricsDeferred_) updateMetrics();
}

void FlightHome::reconcileFeed(const FlightTopologySnapshot& s) {
  calls.callsKnown = s.wirePayload.contains(QStringLiteral("calls"));
  const FlightTime generated = s.generatedAt.value_or(now());
  QSet<QString> active;
  for (const FlightCall& call : s.calls) active.insert(call.id);
  // Calls an event touched after the snapshot was generated stay in flight.
  for (const QString& id : std::as_const(calls.activeCalls)) {
    const auto updated = calls.callUpdatedAt.constFind(id);
    if (updated != calls.callUpdatedAt.cend() && *updated > generated) active.insert(id);
  }
  calls.activeCalls = active;
  // One count at the end instead of one per call: only the last would be seen.
  metricsDeferred_ = true;

  // The tool of the first raw call with each id.
  QHash<QString, std::optional<QString>> tools;
  for (const QJsonObject& raw : relay_json::objects(s.wirePayload, "calls").value_or(std::vector<QJsonObject>{})) {
    const auto callId = relay_json::text(raw, "callId");
    if (callId && !tools.contains(*callId)) tools.insert(*callId, relay_json::text(raw, "tool"));
  }
  std::vector<FlightCall> ordered = s.calls;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const FlightCall& a, const FlightCall& b) { return a.receivedAt < b.receivedAt; });
  for (const FlightCall& call : ordered) {
    FlightFeedItem item;
    item.callId = call.id;
    item.ts = call.receivedAt;
    item.startedAt = call.receivedAt;
    item.phase = call.phase;
    item.tool = tools.value(call.id).value_or(call.op);
    if (const FlightConversation* conversation = findById(s.conversations, call.conversationId)) {
      if (const FlightTopologyNode* client = findById(s.clients, conversation->clientId)) {
        item.clientName = client->name;
        item.clientId = client->id;
      }
      if (conversation->anonymous) item.conversation = kUnnamedConversation;
    }
    if (const FlightBinding* binding = findById(s.bindings, call.bindingId)) {
      if (const FlightTopologyNode* machine = findById(s.machines, binding->machineId)) {
        item.machineName = machine->name;
        item.machineId = machine->id;
      }
      if (binding->kind == QLatin1String("folder")) item.project = binding->label;
    }
    item.conversationId = call.conversationId;
    item.bindingId = call.bindingId;
    remember(item, call.lastPhaseAt, false);
  }
  metricsDeferred_ = false;
  updateMetrics();
}
