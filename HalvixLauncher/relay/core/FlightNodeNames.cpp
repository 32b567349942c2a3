#include "relay/core/FlightNodeNames.h"

QString accountName(const FlightTopologyNode& node)
{
  if (!node.label.isEmpty())
    return node.label;
  if (!node.alias.isEmpty())
    return node.alias;
  return node.name;
}

QString accessibleName(const FlightTopologyNode& node)
{
  if (!node.fullName.isEmpty())
    return node.fullName;
  const QString account = accountName(node);
  if (account != node.name)
    return node.name + QStringLiteral(" · ") + account;
  return node.name;
}

QString groupKey(const FlightTopologyNode& node)
{
  const QString& product = node.productKey.isEmpty() ? node.name : node.productKey;
  return product + (node.trust == QLatin1String("self-reported") ? QStringLiteral(":self-reported")
                                                                  : QStringLiteral(":trusted"));
}
