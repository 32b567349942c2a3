#pragma once
// The account badge of an AI client.
#include <QString>

#include <optional>
#include <vector>

#include "relay/core/FlightTopologySnapshot.h"

class FlightAccountStatus {
 public:
  enum Value { active, standby, dormant, disconnected, unknown };

  constexpr FlightAccountStatus(Value value) : value_(value) {}
  constexpr operator Value() const { return value_; }

  // Exact, case-sensitive raw values "active", "standby", "dormant", "disconnected", "unknown".
  static std::optional<FlightAccountStatus> fromRawValue(const QString& raw);
  QString rawValue() const;

  // The relay's own account state when it names a status ("offline" means disconnected); otherwise dormant
  // without conversations, active while one of them is busy, standby when the client is online, else
  // unknown. `conversations` are the client's own.
  static FlightAccountStatus resolve(const FlightTopologyNode& node,
                                     const std::vector<FlightConversation>& conversations);

 private:
  Value value_;
};
