#pragma once
// One relay call event as the flight home reads it: the texts of its feed row, the ids it names and the
// event exactly as received. Built by the event intake, turned into a feed item by the call memory.
#include <QJsonObject>
#include <QString>

#include <optional>

#include "relay/core/FlightTopologySnapshot.h"

struct FlightEvent {
  QString time;  // event time as local "HH:mm:ss"
  QString route;  // client account and conversation label
  QString operation;  // "读取", "写入", "控制", "执行" or "其他"
  std::optional<QString> path;  // machine label
  std::optional<QString> result;  // result text and duration text
  bool failed = false;
  std::optional<qint64> client;  // never set: rows are placed by ids
  std::optional<qint64> machine;
  std::optional<QString> id;
  std::optional<QString> conversationId;
  std::optional<QString> bindingId;
  std::optional<QString> machineId;
  std::optional<qint64> lane;
  std::optional<QString> callId;
  std::optional<QString> trust;
  std::optional<QString> clientId;
  std::optional<QString> productKey;
  std::optional<QString> productName;
  std::optional<QString> fullRoute;
  std::optional<FlightTime> sourceTime;  // event time on the local clock
  QJsonObject wirePayload;

  friend bool operator==(const FlightEvent&, const FlightEvent&) = default;
};
