#include "home/core/FlightCallMemory.h"

#include <algorithm>
#include <cmath>

bool isFinalCallPhase(const QString& phase) {
  return phase == QLatin1String("returned") || phase == QLatin1String("delivered") || phase == QLatin1String("error");
}

std::optional<FlightCallMemory::Sighting> FlightCallMemory::remember(const FlightFeedItem& item, FlightTime at) {
  const QString& id = item.callId;
  const auto updated = callUpdatedAt.constFind(id);
  if (updated != callUpdatedAt.cend() && *updated > at) {
    if (item.phase != QLatin1String("received")) return std::nullopt;
    // The relay may deliver the first phase after later ones: it can still date the start.
    const auto known = callItems.find(id);
    if (known == callItems.end()) return std::nullopt;
    FlightFeedItem& row = *known;
    row.startedAt = row.startedAt ? std::min(at, *row.startedAt) : at;
    const auto ended = callEndedAt.constFind(id);
    if (row.durationMs || ended == callEndedAt.cend() || *ended < at) return std::nullopt;
    row.durationMs = (*ended - at) * 1000;
    return Sighting{row, true};
  }

  FlightFeedItem next = item;
  if (next.durationMs && (!std::isfinite(*next.durationMs) || *next.durationMs < 0)) next.durationMs.reset();
  if (const auto known = callItems.constFind(id); known != callItems.cend()) {
    const FlightFeedItem& previous = *known;
    if (previous.ts) next.ts = previous.ts;
    if (previous.startedAt) next.startedAt = previous.startedAt;
    const auto keep = [](std::optional<QString>& mine, const std::optional<QString>& theirs) {
      if (!mine) mine = theirs;
    };
    keep(next.clientName, previous.clientName);
    keep(next.conversation, previous.conversation);
    keep(next.machineName, previous.machineName);
    keep(next.project, previous.project);
    keep(next.clientId, previous.clientId);
    keep(next.conversationId, previous.conversationId);
    keep(next.bindingId, previous.bindingId);
    keep(next.machineId, previous.machineId);
    if (!next.durationMs) next.durationMs = previous.durationMs;
  }
  const bool final = isFinalCallPhase(next.phase);
  if (final && !callEndedAt.contains(id)) callEndedAt.insert(id, at);
  if (!next.durationMs && final && next.startedAt) {
    const auto ended = callEndedAt.constFind(id);
    if (ended != callEndedAt.cend() && *ended >= *next.startedAt) next.durationMs = (*ended - *next.startedAt) * 1000;
  }
  callUpdatedAt.insert(id, at);
  callItems.insert(id, next);
  return Sighting{next, false};
}

int FlightCallMemory::recentCount(FlightTime now) const {
  return static_cast<int>(std::count_if(callItems.cbegin(), callItems.cend(), [&](const FlightFeedItem& item) {
    if (!item.startedAt) return false;
    const double age = now - *item.startedAt;
    return age >= 0 && age < kRecentWindow;
  }));
}

void FlightCallMemory::prune(FlightTime now) {
  for (auto it = callItems.begin(); it != callItems.end();) {
    const QString& id = it.key();
    const auto updated = callUpdatedAt.constFind(id);
    if (!activeCalls.contains(id) && updated != callUpdatedAt.cend() && *updated < now - kWindow) {
      callUpdatedAt.remove(id);
      callEndedAt.remove(id);
      it = callItems.erase(it);
    } else {
      ++it;
    }
  }
}

std::optional<double> FlightCallMemory::averageMs(FlightTime now) const {
  double sum = 0;
  int count = 0;
  for (auto it = callItems.cbegin(); it != callItems.cend(); ++it) {
    const FlightFeedItem& item = *it;
    if (!isFinalCallPhase(item.phase) || !item.durationMs) continue;
    const double duration = *item.durationMs;
    if (!std::isfinite(duration) || duration < 0) continue;
    const auto ended = callEndedAt.constFind(it.key());
    if (ended == callEndedAt.cend() || *ended > now || !(*ended > now - kWindow)) continue;
    sum += duration;
    ++count;
  }
  if (count == 0) return std::nullopt;
  return sum / count;
}

void FlightCallMemory::clear() {
  callItems.clear();
  callUpdatedAt.clear();
  callEndedAt.clear();
  activeCalls.clear();
  callsKnown = false;
}
