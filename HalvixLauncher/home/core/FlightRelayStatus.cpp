#include "home/core/FlightRelayStatus.h"

#include <QStringList>

#include <algorithm>

using Category = FlightTopologyService::ErrorCategory;

FlightRelayFacts FlightRelayFacts::of(const FlightTopologyService& service) {
  FlightRelayFacts facts;
  facts.hasCredential = service.hasCredential();
  facts.isRetrying = service.isRetrying();
  facts.errorCategory = service.errorCategory();
  facts.previouslyConnected = service.previouslyConnected();
  facts.lastSnapshotSucceeded = service.lastSnapshotSucceeded();
  facts.eventStreamSucceeded = service.eventStreamSucceeded();
  facts.accountInactive = service.accountInactive();
  facts.retryCount = service.retryCount();
  facts.rttMs = service.rttMs();
  facts.relayHost = service.relayHost();
  return facts;
}

FlightRelayState flightRelayState(const FlightRelayFacts& relay, bool searching, const FlightTopologySnapshot& snapshot) {
  if (searching) return FlightRelayState::searching;
  if (!relay.hasCredential) return FlightRelayState::idle;
  if (relay.isRetrying && relay.errorCategory == Category::network && relay.previouslyConnected)
    return FlightRelayState::reconnecting;
  if (relay.lastSnapshotSucceeded && relay.eventStreamSucceeded == true) {
    const auto local = std::find_if(snapshot.machines.begin(), snapshot.machines.end(),
                                    [](const FlightTopologyNode& machine) { return machine.local; });
    if (local != snapshot.machines.end() && local->online == true) return FlightRelayState::connected;
  }
  return FlightRelayState::idle;
}

std::optional<QString> flightConnectionMessage(const FlightRelayFacts& relay, bool unpaired,
                                               const std::optional<QString>& serviceStatus,
                                               const FlightTopologySnapshot& snapshot) {
  const auto category = relay.errorCategory;
  if (category == Category::auth)
    return relay.accountInactive ? QStringLiteral("账户当前不可用，请前往控制台检查")
                                 : QStringLiteral("云端身份验证失效，请重新登录或配对");
  if (category == Category::network) return QStringLiteral("云端连接已断开，正在等待网络恢复");
  if (!relay.hasCredential)
    return unpaired ? QStringLiteral("尚未配对，请先使用配对码登录") : QStringLiteral("账户或本机连接状态待确认");
  if (category) return serviceStatus.value_or(QStringLiteral("云端拓扑暂不可用，请稍后重试"));
  if (!relay.lastSnapshotSucceeded) return std::nullopt;
  if (relay.eventStreamSucceeded != true) return QStringLiteral("正在确认实时通讯连接");
  const bool anyOnline = std::any_of(snapshot.machines.begin(), snapshot.machines.end(),
                                     [](const FlightTopologyNode& machine) { return machine.online == true; });
  if (!anyOnline) return QStringLiteral("暂无在线机器，请检查机器连接");
  return std::nullopt;
}

std::optional<QString> flightBannerText(const FlightRelayFacts& relay, const std::optional<QString>& serviceStatus) {
  if (relay.errorCategory == Category::network)
    return QStringLiteral("网络中断 · 正在重连（第 %1 次）· 调用状态待确认").arg(std::max(relay.retryCount, 1));
  if (relay.isRetrying && serviceStatus) return serviceStatus;
  return std::nullopt;
}

std::optional<QString> flightBuildFlavour(bool sandboxClient, bool topologyPreview,
                                          const std::optional<QString>& bundleIdentifier) {
  if (sandboxClient) return QStringLiteral("sandbox");
  if (topologyPreview) return QStringLiteral("sim");
  if (bundleIdentifier == QLatin1String("com.halvix.cli.dev")) return QStringLiteral("dev");
  if (bundleIdentifier == QLatin1String("com.halvix.cli")) return QStringLiteral("release");
  return std::nullopt;
}

std::optional<QString> flightBuildText(const std::optional<QString>& bundleVersion,
                                       const std::optional<QString>& flavour) {
  QStringList parts;
  for (const auto& part : {bundleVersion, flavour})
    if (part && !part->isEmpty() && !parts.contains(*part)) parts << *part;
  if (parts.isEmpty()) return std::nullopt;
  return parts.join(QStringLiteral(" · "));
}
