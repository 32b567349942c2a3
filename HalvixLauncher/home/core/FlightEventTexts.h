#pragma once
// The texts of an event's feed row: operation, result and duration.
#include <QJsonValue>
#include <QString>

#include <optional>

#include "home/core/FlightEvent.h"
#include "relay/core/FlightTopologySnapshot.h"

// "读取", "写入", "控制", "执行", else "其他".
QString flightOperationText(const QString& op);
// Whether the event reports a failure: phase "error", or any other phase with "ok" false.
bool flightEventFailed(const QString& phase, std::optional<bool> ok);
// "× 失败 · <place>" for a failure, else the phase's word ("成功" for a successful "returned").
QString flightResultText(const QString& phase, std::optional<bool> ok, const QJsonValue& failedAt);
// " · 1234ms" for a number (the fraction dropped), else empty.
QString flightDurationText(const QJsonValue& durationMs);

// Where an event lands in a snapshot: first matches, each absent when the snapshot does not know it.
struct FlightEventPlace {
  std::optional<FlightConversation> conversation;
  std::optional<FlightBinding> binding;
  std::optional<FlightLink> link;  // of the conversation and the binding
  std::optional<FlightTopologyNode> client;  // of the conversation
  std::optional<FlightTopologyNode> machine;  // of the binding

  static FlightEventPlace find(const FlightTopologySnapshot& snapshot, const QString& conversationId,
                               const QString& bindingId);
};

// The feed row of an event whose required members are present, timed `at` on the local clock.
FlightEvent flightEventRow(const QJsonObject& event, FlightTime at, const FlightEventPlace& place);
