#include "relay/core/FlightAccountStatus.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<FlightAccountStatus::Value, const char*>, 5> kRawValues = {{
    {FlightAccountStatus::active, "active"},
    {FlightAccountStatus::standby, "standby"},
    {FlightAccountStatus::dormant, "dormant"},
    {FlightAccountStatus::disconnected, "disconnected"},
    {FlightAccountStatus::unknown, "unknown"},
}};

}  // namespace

std::optional<FlightAccountStatus> FlightAccountStatus::fromRawValue(const QString& raw)
{
  for (const auto& [value, text] : kRawValues) {
    if (raw == QLatin1String(text))
      return FlightAccountStatus(value);
  }
  return std::nullopt;
}

QString FlightAccountStatus::rawValue() const
{
  for (const auto& [value, text] : kRawValues) {
    if (value == value_)
      return QString::fromLatin1(text);
  }
  return {};
}

FlightAccountStatus FlightAccountStatus::resolve(const FlightTopologyNode& node,
                                                 const std::vector<FlightConversation>& conversations)
{
  if (node.accountState) {
    if (*node.accountState == QLatin1String("offline"))
      return disconnected;
    if (const auto named = fromRawValue(*node.accountState))
      return *named;
  }
  if (conversations.empty())
    return dormant;
  const bool busy = std::any_of(conversations.begin(), conversations.end(), [](const FlightConversation& c) {
    return c.inflightCount > 0 || c.state == QLatin1String("active") || c.state == QLatin1String("inflight") ||
           c.state == QLatin1String("awaiting-model");
  });
  if (busy)
    return active;
  return node.online == true ? standby : unknown;
}
