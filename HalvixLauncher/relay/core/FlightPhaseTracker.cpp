#include "relay/core/FlightPhaseTracker.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

// Progress rank of the nine phases; absent for any other word.
std::optional<int> phaseRank(const QString& phase)
{
  static const QHash<QString, int> ranks = {
      {QStringLiteral("received"), 0}, {QStringLiteral("dispatched"), 1}, {QStringLiteral("acked"), 2},
      {QStringLiteral("started"), 3},  {QStringLiteral("returned"), 4},   {QStringLiteral("delivered"), 5},
      {QStringLiteral("error"), 5},    {QStringLiteral("timeout"), 5},    {QStringLiteral("canceled"), 5},
  };
  const auto found = ranks.constFind(phase);
  return found == ranks.cend() ? std::nullopt : std::optional<int>(*found);
}

QString normalisedPhase(const QString& phase)
{
  if (phase == QLatin1String("request"))
    return QStringLiteral("received");
  if (phase == QLatin1String("response"))
    return QStringLiteral("returned");
  return phase;
}

bool isTerminal(const QString& phase)
{
  return phase == QLatin1String("returned") || phase == QLatin1String("delivered") || phase == QLatin1String("error");
}

// "timeout" and "canceled" only mean that observation stopped: a later observation may revive the call.
bool observationStopped(const QString& phase)
{
  return phase == QLatin1String("timeout") || phase == QLatin1String("canceled");
}

}  // namespace

std::optional<FlightPhaseTracker::Update> FlightPhaseTracker::apply(const QString& conversationId,
                                                                    const QString& callId, const QString& rawPhase,
                                                                    FlightTime at,
                                                                    const std::optional<QString>& failedAt,
                                                                    bool supportsDelivered)
{
  const QString phase = normalisedPhase(rawPhase);
  const std::optional<int> rank = phaseRank(phase);
  if (!rank)
    return std::nullopt;
  if (phase == QLatin1String("delivered") && !supportsDelivered)
    return std::nullopt;

  const auto keyFound = conversations_.constFind(conversationId);
  const Call* stored = nullptr;
  if (keyFound != conversations_.cend()) {
    const auto callFound = keyFound->calls.constFind(callId);
    if (callFound != keyFound->calls.cend())
      stored = &*callFound;
  }

  if (stored) {
    const bool replyAfterReturn = stored->phase == QLatin1String("returned") &&
                                  (phase == QLatin1String("error") || phase == QLatin1String("delivered"));
    if (stored->terminal && !replyAfterReturn)
      return std::nullopt;
    if (at < stored->updated)
      return std::nullopt;
    if (!replyAfterReturn && !observationStopped(stored->phase) && *rank < phaseRank(stored->phase).value_or(0))
      return std::nullopt;
  }

  Call next;
  next.started = stored ? std::min(stored->started, at) : at;
  next.updated = at;
  if (stored && stored->executionStartedAt)
    next.executionStartedAt = stored->executionStartedAt;
  else if (phase == QLatin1String("started"))
    next.executionStartedAt = at;
  next.phase = phase;
  if (stored)
    next.previousPhase = observationStopped(stored->phase) ? stored->previousPhase : stored->phase;
  next.failedAt = failedAt;
  next.terminal = isTerminal(phase);
  const bool firstObservation = stored == nullptr;

  KeyTable& table = conversations_[conversationId];
  table.calls.insert(callId, next);
  table.touched = ++applied_;
  limitKeyTable(table.calls, callId);

  // The representative is the earliest started call still in flight, else the call just stored.
  const QHash<QString, Call>& calls = table.calls;
  const Call* representative = nullptr;
  const QString* representativeId = nullptr;
  int inflight = 0;
  for (auto it = calls.cbegin(); it != calls.cend(); ++it) {
    if (it->terminal)
      continue;
    ++inflight;
    // Equal start times are decided by call id so the answer does not depend on the table's order.
    if (!representative || std::tie(it->started, it.key()) < std::tie(representative->started, *representativeId)) {
      representative = &*it;
      representativeId = &it.key();
    }
  }
  if (!representative)
    representative = &next;
  Update update{representative->phase,
                representative->previousPhase,
                representative->started,
                representative->executionStartedAt,
                representative->failedAt,
                inflight,
                firstObservation};
  limitKeys(conversationId);  // may move the tables around: last
  return update;
}

void FlightPhaseTracker::limitKeyTable(QHash<QString, Call>& calls, const QString& keep) const
{
  if (calls.size() > kCallsPerKey) {
    // Finished calls go first, least recently updated first.
    std::vector<std::pair<FlightTime, QString>> finished;
    for (auto it = calls.cbegin(); it != calls.cend(); ++it) {
      if (it->terminal && it.key() != keep)
        finished.emplace_back(it->updated, it.key());
    }
    const auto excess = std::min<std::size_t>(std::size_t(calls.size() - kCallsPerKey), finished.size());
    std::partial_sort(finished.begin(), finished.begin() + qsizetype(excess), finished.end());
    for (std::size_t i = 0; i < excess; ++i)
      calls.remove(finished[i].second);
  }
  if (calls.size() > kHardCallsPerKey) {
    // Too many calls still in flight: the least recently updated ones are forgotten whatever their phase.
    std::vector<std::pair<FlightTime, QString>> all;
    for (auto it = calls.cbegin(); it != calls.cend(); ++it) {
      if (it.key() != keep)
        all.emplace_back(it->updated, it.key());
    }
    const auto excess = std::size_t(calls.size() - kHardCallsPerKey);
    std::partial_sort(all.begin(), all.begin() + qsizetype(excess), all.end());
    for (std::size_t i = 0; i < excess; ++i)
      calls.remove(all[i].second);
  }
}

void FlightPhaseTracker::limitKeys(const QString& keep)
{
  if (conversations_.size() <= kMaxKeys)
    return;
  // Forget the least recently observed keys in one batch, down to seven eighths of the limit, so the scan
  // runs once every few hundred new keys rather than on each.
  std::vector<std::pair<std::uint64_t, QString>> keys;
  keys.reserve(std::size_t(conversations_.size()));
  for (auto it = conversations_.cbegin(); it != conversations_.cend(); ++it) {
    if (it.key() != keep)
      keys.emplace_back(it->touched, it.key());
  }
  const auto excess = std::size_t(conversations_.size() - kMaxKeys * 7 / 8);
  std::nth_element(keys.begin(), keys.begin() + qsizetype(excess), keys.end());
  for (std::size_t i = 0; i < excess; ++i)
    conversations_.remove(keys[i].second);
}

void FlightPhaseTracker::reconcile(const QSet<QString>& active, FlightTime at)
{
  conversations_.removeIf([&](QHash<QString, KeyTable>::iterator key) {
    key->calls.removeIf([&](QHash<QString, Call>::iterator it) {
      return !it->terminal && !active.contains(it.key()) && !(it->updated > at);
    });
    // A key without calls has nothing left to answer for.
    return key->calls.isEmpty();
  });
}

void FlightPhaseTracker::reset()
{
  conversations_.clear();
}

qsizetype FlightPhaseTracker::callCount(const QString& key) const
{
  return conversations_.value(key).calls.size();
}

std::optional<FlightPhaseTracker::Call> FlightPhaseTracker::call(const QString& key, const QString& callId) const
{
  const auto keyFound = conversations_.constFind(key);
  if (keyFound == conversations_.cend())
    return std::nullopt;
  const auto found = keyFound->calls.constFind(callId);
  return found == keyFound->calls.cend() ? std::nullopt : std::optional<Call>(*found);
}
