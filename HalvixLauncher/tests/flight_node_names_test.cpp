// Names derived from a topology node and the account badge of an AI client.
#include <gtest/gtest.h>

#include "relay/core/FlightAccountStatus.h"
#include "relay/core/FlightNodeNames.h"

namespace {

FlightTopologyNode named(const char* name, const char* label, const char* alias, const char* fullName)
{
  FlightTopologyNode node;
  node.name = QString::fromUtf8(name);
  node.label = QString::fromUtf8(label);
  node.alias = QString::fromUtf8(alias);
  node.fullName = QString::fromUtf8(fullName);
  return node;
}

TEST(FlightNodeNames, AccountAndAccessibleNames)
{
  const struct {
    FlightTopologyNode node;
    const char* account;
    const char* accessible;
  } rows[] = {
      {named("Claude", "", "work", ""), "work", "Claude · work"},
      {named("Claude", "", "", ""), "Claude", "Claude"},
      {named("Claude", "Claude", "other", ""), "Claude", "Claude"},
      {named("Claude", "lab", "work", ""), "lab", "Claude · lab"},
      {named("Claude", "lab", "work", "Claude (lab account)"), "lab", "Claude (lab account)"},
      {named("Claude", " ", "", ""), " ", "Claude ·  "},  // a blank label is not empty
  };
  for (const auto& row : rows) {
    EXPECT_EQ(accountName(row.node), QString::fromUtf8(row.account)) << row.accessible;
    EXPECT_EQ(accessibleName(row.node), QString::fromUtf8(row.accessible)) << row.accessible;
  }
}

TEST(FlightNodeNames, GroupKeyByProductAndTrust)
{
  const struct {
    const char* name;
    const char* productKey;
    const char* trust;
    const char* key;
  } rows[] = {
      {"Cursor", "", "self-reported", "Cursor:self-reported"},
      {"Cursor", "", "verified", "Cursor:trusted"},
      {"Cursor", "", "", "Cursor:trusted"},
      {"Cursor", "cursor-ide", "user-confirmed", "cursor-ide:trusted"},
      {"Cursor", "cursor-ide", "Self-Reported", "cursor-ide:trusted"},
  };
  for (const auto& row : rows) {
    FlightTopologyNode node = named(row.name, "", "", "");
    node.productKey = QString::fromUtf8(row.productKey);
    node.trust = QString::fromUtf8(row.trust);
    EXPECT_EQ(groupKey(node), QString::fromUtf8(row.key)) << row.key;
  }
}

TEST(FlightNodeNames, AccountStatusRules)
{
  const auto conversation = [](const char* state, qint64 inflight) {
    FlightConversation c;
    c.state = QString::fromLatin1(state);
    c.inflightCount = inflight;
    return c;
  };
  const struct {
    const char* name;
    std::optional<QString> accountState;
    std::optional<bool> online;
    std::vector<FlightConversation> conversations;
    FlightAccountStatus::Value status;
  } rows[] = {
      {"offline beats work in flight", "offline", true, {conversation("idle", 2)}, FlightAccountStatus::disconnected},
      {"dormant named by the relay", "dormant", true, {conversation("active", 0)}, FlightAccountStatus::dormant},
      {"standby named by the relay", "standby", false, {}, FlightAccountStatus::standby},
      {"unknown words are ignored", "Active", true, {}, FlightAccountStatus::dormant},
      {"no conversations", std::nullopt, true, {}, FlightAccountStatus::dormant},
      {"in flight", "busy", std::nullopt, {conversation("idle", 0), conversation("idle", 1)},
       FlightAccountStatus::active},
      {"awaiting the model", std::nullopt, false, {conversation("awaiting-model", 0)}, FlightAccountStatus::active},
      {"inflight state", std::nullopt, false, {conversation("inflight", 0)}, FlightAccountStatus::active},
      {"idle and online", std::nullopt, true, {conversation("idle", 0)}, FlightAccountStatus::standby},
      {"idle, online unknown", std::nullopt, std::nullopt, {conversation("idle", 0)}, FlightAccountStatus::unknown},
      {"idle and offline", std::nullopt, false, {conversation("Active", 0)}, FlightAccountStatus::unknown},
  };
  for (const auto& row : rows) {
    FlightTopologyNode node = named("client", "", "", "");
    node.accountState = row.accountState;
    node.online = row.online;
    EXPECT_EQ(FlightAccountStatus::resolve(node, row.conversations), row.status) << row.name;
  }
  EXPECT_EQ(FlightAccountStatus::fromRawValue("disconnected")->rawValue(), QStringLiteral("disconnected"));
  EXPECT_FALSE(FlightAccountStatus::fromRawValue("offline"));
}

}  // namespace
