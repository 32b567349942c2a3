#include "topology/core/FlightDrawerStatus.h"

#include "kit/core/FlightTheme.h"

FlightDrawerStatus flightDrawerStatus(const StarNode& node, FlightRelayState relayState)
{
  if (relayState == FlightRelayState::reconnecting)
    return {QStringLiteral("等待网络恢复"), FlightTheme::warn};
  if (relayState == FlightRelayState::offline)
    return {QStringLiteral("离线 · 中继已关闭"), FlightTheme::text3};
  if (node.online == false)
    return {QStringLiteral("离线"), FlightTheme::text3};
  if (node.standby)
    return {QStringLiteral("待命"), FlightTheme::accent2};
  if (!node.left && node.running >= 1)
    return {QStringLiteral("执行中 · ") + QString::number(node.running), FlightTheme::accent};
  if (node.online == true)
    return {node.left ? QStringLiteral("已连接") : QStringLiteral("在线"), FlightTheme::ok};
  return {QStringLiteral("状态未知"), FlightTheme::text3};
}
