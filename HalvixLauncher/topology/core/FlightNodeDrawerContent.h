#pragma once
// What the node drawer (home/) shows for the selected diagram node; the diagram's model fills it, the drawer only
// draws it.
#include <QString>
#include <QStringList>

#include <optional>

#include "kit/core/DynamicColor.h"

struct FlightNodeDrawerContent {
  QString kind;  // "AI 客户端" or "机器"; the drawer only tests for "机器"
  QString id;
  QString name;
  QString subtitle;  // account (clients) or system (machines) line
  QString status;
  DynColor statusColor;
  int inflight = 0;
  QStringList children;  // conversations (clients) or projects (machines)
  std::optional<double> onlineSeconds;  // absent when the node was never seen online
  int observedCalls = 0;

  friend bool operator==(const FlightNodeDrawerContent&, const FlightNodeDrawerContent&) = default;
};
