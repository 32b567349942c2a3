#pragma once
// One relay call as the live feed shows it, built from an event or from a snapshot's call.
#include <QJsonValue>
#include <QString>

#include <optional>

#include "home/core/FlightEvent.h"
#include "relay/core/FlightTopologySnapshot.h"

struct FlightFeedItem {
  QString callId;  // never empty; the identity of the row
  std::optional<FlightTime> ts;  // first sighting
  QString tool;
  QString phase;  // "unknown" when the event named none
  std::optional<QString> failedAt;
  std::optional<QString> clientName;
  std::optional<QString> conversation;
  std::optional<QString> machineName;
  std::optional<QString> project;
  std::optional<FlightTime> startedAt;
  std::optional<double> durationMs;  // finite and not negative once remembered
  std::optional<QString> clientId;
  std::optional<QString> conversationId;
  std::optional<QString> bindingId;
  std::optional<QString> machineId;

  // Absent when the event has no call id.
  static std::optional<FlightFeedItem> fromEvent(const FlightEvent& event);

  friend bool operator==(const FlightFeedItem&, const FlightFeedItem&) = default;
};

// A date member of an event's payload: a number counts milliseconds since 1970, a string is an internet
// date-time with or without fractional seconds; anything else is no date.
std::optional<FlightTime> readPayloadDate(const QJsonValue& value);

// The title of a conversation the relay marks anonymous.
inline const QString kUnnamedConversation = QStringLiteral("未识别对话");
