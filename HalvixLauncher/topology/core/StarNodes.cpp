#include "topology/core/StarNodes.h"

#include <QDateTime>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>
#include <cmath>

#include "relay/core/FlightAccountStatus.h"
#include "relay/core/FlightNodeNames.h"

namespace {

// The first of label, full name and name that is not blank, trimmed.
QString preferredName(const FlightTopologyNode& client)
{
  for (const QString* candidate : {&client.label, &client.fullName, &client.name}) {
    const QString trimmed = candidate->trimmed();
    if (!trimmed.isEmpty())
      return trimmed;
  }
  return QStringLiteral("AI 客户端");
}

// The last `count` user-perceived characters.
QString lastCharacters(const QString& text, int count)
{
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.toEnd();
  qsizetype start = text.size();
  for (int i = 0; i < count && start > 0; ++i) {
    const qsizetype previous = finder.toPreviousBoundary();
    if (previous < 0)
      break;
    start = previous;
  }
  return text.mid(start);
}

// Relay counts are 64-bit and unchecked: sums stop at the ends of int instead of overflowing.
void addCount(int& total, qint64 count)
{
  total = int(std::clamp<qint64>(qint64(total) + std::clamp<qint64>(count, INT_MIN, INT_MAX), INT_MIN, INT_MAX));
}

QDateTime localTime(FlightTime t)
{
  const double ms = std::isfinite(t) ? std::clamp(t * 1000, -1e15, 1e15) : 0;  // within QDateTime's range
  return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(ms)));
}

QString conversationRow(const FlightConversation& conversation, const QDate& today)
{
  if (conversation.anonymous)
    return QStringLiteral("未识别对话");
  if (!conversation.startedAt)
    return QStringLiteral("对话");
  static const QLocale chinese(QStringLiteral("zh_CN"));
  const QDateTime started = localTime(*conversation.startedAt);
  const QString when = started.date() == today ? chinese.toString(started, QStringLiteral("HH:mm"))
                                               : chinese.toString(started.date(), QStringLiteral("M 月 d 日"));
  return QStringLiteral("对话 · ") + when;
}

}  // namespace

qint64 starNodeDay(FlightTime t)
{
  return localTime(t).date().toJulianDay();
}

std::pair<FlightTime, FlightTime> starNodeDaySpan(FlightTime t)
{
  const QDate day = localTime(t).date();
  return {FlightTime(day.startOfDay().toMSecsSinceEpoch()) / 1000, FlightTime(day.addDays(1).startOfDay().toMSecsSinceEpoch()) / 1000};
}

std::vector<StarNode> ordered(std::vector<StarNode> nodes, const QStringList& order)
{
  QHash<QString, qsizetype> position;
  for (qsizetype i = 0; i < order.size(); ++i)
    position.insert(order[i], position.value(order[i], i));  // the first occurrence counts
  std::vector<std::pair<qsizetype, std::size_t>> keys;
  keys.reserve(nodes.size());
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const auto found = position.constFind(nodes[i].id);
    keys.emplace_back(found != position.cend() ? *found : qsizetype(i) + order.size(), i);
  }
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<StarNode> out;
  out.reserve(nodes.size());
  for (const auto& key : keys)
    out.push_back(std::move(nodes[key.second]));
  return out;
}

std::vector<StarNode> buildStarNodes(const FlightTopologySnapshot& snapshot, const QStringList& leftOrder,
                                     const QStringList& rightOrder, FlightTime now)
{
  const QDate today = localTime(now).date();

  std::vector<QString> preferred;
  QHash<QString, int> namesakes;  // case-folded preferred name → clients using it
  preferred.reserve(snapshot.clients.size());
  for (const FlightTopologyNode& client : snapshot.clients) {
    preferred.push_back(preferredName(client));
    ++namesakes[preferred.back().toCaseFolded()];
  }
  QHash<QString, std::vector<const FlightConversation*>> conversationsOf;
  for (const FlightConversation& conversation : snapshot.conversations)
    conversationsOf[conversation.clientId].push_back(&conversation);
  QHash<QString, std::vector<const FlightBinding*>> bindingsOf;
  for (const FlightBinding& binding : snapshot.bindings)
    bindingsOf[binding.machineId].push_back(&binding);

  std::vector<StarNode> clients;
  clients.reserve(snapshot.clients.size());
  for (std::size_t i = 0; i < snapshot.clients.size(); ++i) {
    const FlightTopologyNode& client = snapshot.clients[i];
    const std::vector<const FlightConversation*> own = conversationsOf.value(client.id);
    StarNode node;
    node.id = client.id;
    node.left = true;
    node.name = preferred[i];
    const QString suffix = lastCharacters(client.id, 4);
    if (namesakes.value(preferred[i].toCaseFolded()) > 1 && !suffix.isEmpty())
      node.name += QStringLiteral(" · ") + suffix;
    node.subtitle = accountName(client);
    node.online = client.online;
    std::vector<FlightConversation> ownValues;
    ownValues.reserve(own.size());
    for (const FlightConversation* conversation : own)
      ownValues.push_back(*conversation);
    node.standby = FlightAccountStatus::resolve(client, ownValues) == FlightAccountStatus::standby;
    for (const FlightConversation* conversation : own) {
      node.children.append(conversationRow(*conversation, today));
      node.childIDs.append(conversation->id);
      addCount(node.inflight, conversation->inflightCount);
      if (conversation->lastPhase == QStringLiteral("started"))
        ++node.running;
    }
    clients.push_back(std::move(node));
  }

  std::vector<StarNode> machines;
  machines.reserve(snapshot.machines.size());
  for (const FlightTopologyNode& machine : snapshot.machines) {
    StarNode node;
    node.id = machine.id;
    node.name = machine.name;
    node.subtitle = machine.local ? QStringLiteral("这台 Mac") : machine.detail.value_or(machine.status);
    node.online = machine.online;
    node.standby = machine.status == QStringLiteral("待命");
    for (const FlightBinding* binding : bindingsOf.value(machine.id)) {
      if (binding->kind == QLatin1String("folder")) {
        node.children.append(binding->label);
        node.childIDs.append(binding->id);
      }
      addCount(node.inflight, binding->inflightCount);
      if (binding->lastPhase == QStringLiteral("started"))
        ++node.running;
    }
    machines.push_back(std::move(node));
  }

  std::vector<StarNode> all = ordered(std::move(clients), leftOrder);
  for (StarNode& machine : ordered(std::move(machines), rightOrder))
    all.push_back(std::move(machine));
  return all;
}
