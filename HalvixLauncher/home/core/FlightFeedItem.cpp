#include "home/core/FlightFeedItem.h"

#include "relay/core/InternetDateTime.h"
#include "relay/core/JsonMembers.h"

std::optional<FlightTime> readPayloadDate(const QJsonValue& value) {
  if (value.isDouble()) return value.toDouble() / 1000;
  if (value.isString()) return readInternetDateTime(value.toString());
  return std::nullopt;
}

std::optional<FlightFeedItem> FlightFeedItem::fromEvent(const FlightEvent& event) {
  if (!event.callId || event.callId->isEmpty()) return std::nullopt;
  const QJsonObject& wire = event.wirePayload;
  using relay_json::text;
  FlightFeedItem item;
  item.callId = *event.callId;
  item.ts = event.sourceTime ? event.sourceTime : readPayloadDate(wire.value(QStringLiteral("ts")));
  item.tool = text(wire, "tool").value_or(text(wire, "op").value_or(event.operation));
  item.phase = text(wire, "phase").value_or(QStringLiteral("unknown"));
  item.failedAt = text(wire, "failedAt");
  item.clientName = text(wire, "initiatorName");
  if (!item.clientName) item.clientName = event.productName;
  item.conversation = text(wire, "conversationName");
  item.machineName = text(wire, "machineName");
  item.project = text(wire, "projectName");
  item.startedAt = readPayloadDate(wire.value(QStringLiteral("startedAt")));
  if (const QJsonValue duration = wire.value(QStringLiteral("durationMs")); duration.isDouble())
    item.durationMs = duration.toDouble();
  item.clientId = event.clientId ? event.clientId : text(wire, "clientId");
  item.conversationId = event.conversationId;
  item.bindingId = event.bindingId;
  item.machineId = event.machineId;
  return item;
}
