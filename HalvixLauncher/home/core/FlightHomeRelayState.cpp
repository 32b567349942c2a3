// The flight home's relay state, connection texts, warning banner and header numbers.
#include <algorithm>

#include "home/core/FlightHome.h"

namespace {

// The number of nodes online; absent when the relay left any node's state open.
std::optional<int> onlineCount(const std::vector<FlightTopologyNode>& nodes) {
  int count = 0;
  for (const FlightTopologyNode& node : nodes) {
    if (!node.online) return std::nullopt;
    if (*node.online) ++count;
  }
  return count;
}

}  // namespace

std::optional<QString> FlightHome::buildText() const {
  const bool sandbox = owner_ && owner_->isSandboxClient();
  const bool preview = owner_ && owner_->isTopologyPreview();
  return flightBuildText(env_.bundleVersion(), flightBuildFlavour(sandbox, preview, env_.bundleIdentifier()));
}

void FlightHome::updateRelayState() {
  const FlightRelayFacts facts = relay().facts();
  const FlightTopologySnapshot& s = snapshot();
  const FlightRelayState state = flightRelayState(facts, searching, s);
  if (owner_) owner_->setRelayState(state);
  topology_.setRelayState(state);
  if (views_.feed) views_.feed->setRelay(state);
  const std::optional<QString> message = flightConnectionMessage(facts, unpaired(), serviceStatus, s);
  if (views_.feed) views_.feed->setConnectionMessage(message);
  if (views_.statusBar)
    views_.statusBar->update({state, facts.rttMs, env_.reduceMotion(), buildText(), facts.relayHost, message});
  if (views_.header) {
    QString host = env_.hostName();
    views_.header->setMachineName(host, facts.relayHost);
  }

  const std::optional<QString> banner = flightBannerText(facts, serviceStatus);
  if (!banner) {
    if (bannerKey) {
      bannerKey.reset();
      if (views_.banner) views_.banner->dismiss();
    }
    return;
  }
  const QString key = QStringLiteral("warn:") + *banner;
  if (key == bannerKey) return;
  bannerKey = key;
  if (views_.banner)
    views_.banner->show(*banner, FlightBannerStyle::warn, QStringLiteral("重试"),
                        [weak = std::weak_ptr<FlightHome*>(alive_)] {
                          if (const auto page = weak.lock()) (*page)->relay().retryNow();
                        });
}

void FlightHome::updateMetrics() {
  const auto setInFlight = [this](std::optional<int> count) {
    if (snapshot().inFlightCallCount == count) return;
    FlightTopologySnapshot s = snapshot();
    s.inFlightCallCount = count;
    setSnapshot(std::move(s));
  };
  if (!relay().facts().live()) {
    setInFlight(std::nullopt);
    if (views_.header) views_.header->update({});
    return;
  }
  FlightHeaderMetrics metrics;
  metrics.clients = onlineCount(snapshot().clients);
  metrics.machines = onlineCount(snapshot().machines);
  setInFlight(calls.callsKnown ? std::optional<int>(static_cast<int>(calls.activeCalls.size())) : std::nullopt);
  metrics.inFlight = snapshot().inFlightCallCount;
  const FlightTime t = now();
  const int recent = calls.recentCount(t);
  calls.prune(t);
  metrics.averageMs = calls.averageMs(t);
  if (observedFrom && *observedFrom <= t - kObservationBeforeMinuteCount) metrics.lastMinute = recent;
  if (views_.header) views_.header->update(metrics);
}
