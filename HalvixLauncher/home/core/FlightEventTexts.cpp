#include "home/core/FlightEventTexts.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include "relay/core/FlightNodeNames.h"
#include "relay/core/JsonMembers.h"

namespace {

const QString kSeparator = QStringLiteral(" · ");

template <typename T, typename Match>
std::optional<T> firstOf(const std::vector<T>& list, Match match) {
  const auto found = std::find_if(list.begin(), list.end(), match);
  if (found == list.end()) return std::nullopt;
  return *found;
}

QString localTime(FlightTime time, const QString& format) {
  return QDateTime::fromMSecsSinceEpoch(std::llround(time * 1000)).toString(format);
}

}  // namespace

QString flightOperationText(const QString& op) {
  static const QHash<QString, QString> words = {{QStringLiteral("read"), QStringLiteral("读取")},
                                                {QStringLiteral("write"), QStringLiteral("写入")},
                                                {QStringLiteral("control"), QStringLiteral("控制")},
                                                {QStringLiteral("exec"), QStringLiteral("执行")}};
  return words.value(op, QStringLiteral("其他"));
}

bool flightEventFailed(const QString& phase, std::optional<bool> ok) {
  return phase == QLatin1String("error") || ok == false;
}

QString flightResultText(const QString& phase, std::optional<bool> ok, const QJsonValue& failedAt) {
  if (flightEventFailed(phase, ok)) {
    static const QHash<QString, QString> places = {{QStringLiteral("relay"), QStringLiteral(" · 中转")},
                                                   {QStringLiteral("machine"), QStringLiteral(" · 机器")},
                                                   {QStringLiteral("folder"), QStringLiteral(" · 文件夹")}};
    return QStringLiteral("× 失败") + places.value(failedAt.toString(), QStringLiteral(" · 位置未知"));
  }
  if (phase == QLatin1String("returned")) return ok == true ? QStringLiteral("成功") : QStringLiteral("已返回");
  static const QHash<QString, QString> words = {
      {QStringLiteral("received"), QStringLiteral("已接收")}, {QStringLiteral("dispatched"), QStringLiteral("已下发")},
      {QStringLiteral("acked"), QStringLiteral("已确认")},    {QStringLiteral("started"), QStringLiteral("执行中")},
      {QStringLiteral("timeout"), QStringLiteral("超时")},    {QStringLiteral("canceled"), QStringLiteral("已取消")},
      {QStringLiteral("delivered"), QStringLiteral("已送达")}};
  return words.value(phase, QStringLiteral("状态未知"));
}

QString flightDurationText(const QJsonValue& durationMs) {
  if (!durationMs.isDouble()) return {};
  // Written in full whatever its size: a 64-bit cast of a huge value would be undefined.
  return QStringLiteral(" · %1ms").arg(QString::number(std::trunc(durationMs.toDouble()), 'f', 0));
}

FlightEventPlace FlightEventPlace::find(const FlightTopologySnapshot& s, const QString& conversationId,
                                       const QString& bindingId) {
  FlightEventPlace place;
  place.conversation = firstOf(s.conversations, [&](const FlightConversation& c) { return c.id == conversationId; });
  place.binding = firstOf(s.bindings, [&](const FlightBinding& b) { return b.id == bindingId; });
  place.link = firstOf(s.links, [&](const FlightLink& l) {
    return l.conversationId == conversationId && l.bindingId == bindingId;
  });
  if (place.conversation)
    place.client = firstOf(s.clients, [&](const FlightTopologyNode& n) { return n.id == place.conversation->clientId; });
  if (place.binding)
    place.machine = firstOf(s.machines, [&](const FlightTopologyNode& n) { return n.id == place.binding->machineId; });
  return place;
}

FlightEvent flightEventRow(const QJsonObject& event, FlightTime at, const FlightEventPlace& place) {
  using relay_json::text;
  const auto& conversation = place.conversation;
  const auto& binding = place.binding;
  const auto& client = place.client;
  const auto& machine = place.machine;
  const QString phase = text(event, "phase").value_or(QString());
  const std::optional<bool> ok = relay_json::boolean(event, "ok");

  const QString conversationLabel = conversation && conversation->startedAt
                                        ? QStringLiteral("对话 · ") + localTime(*conversation->startedAt, "HH:mm")
                                        : QStringLiteral("对话");
  QString machineLabel = QStringLiteral("机器");
  if (binding) {
    if (binding->kind == QLatin1String("folder"))
      machineLabel = binding->label + QStringLiteral(" @ ") + (machine ? machine->name : QStringLiteral("机器"));
    else
      machineLabel = machine ? machine->name : binding->label;
  }

  FlightEvent row;
  row.time = localTime(at, "HH:mm:ss");
  QStringList route;
  if (client) route << accountName(*client);
  route << (conversation && conversation->anonymous ? QStringLiteral("未识别对话") : conversationLabel);
  row.route = route.join(kSeparator);
  row.operation = flightOperationText(text(event, "op").value_or(QString()));
  row.path = machineLabel;
  row.failed = flightEventFailed(phase, ok);
  row.result = flightResultText(phase, ok, event.value(QStringLiteral("failedAt"))) +
               flightDurationText(event.value(QStringLiteral("durationMs")));
  row.id = text(event, "id");
  row.conversationId = text(event, "conversationId");
  row.bindingId = text(event, "bindingId");
  row.machineId = binding ? std::optional<QString>(binding->machineId) : text(event, "machineId");
  if (conversation) row.lane = conversation->lane;
  row.callId = text(event, "callId");
  if (client) {
    row.trust = client->trust;
    row.clientId = client->id;
    row.productKey = groupKey(*client);
    row.productName = client->name;
  }
  QStringList fullRoute;
  if (client) fullRoute << accessibleName(*client);
  fullRoute << conversationLabel << machineLabel;
  row.fullRoute = fullRoute.join(kSeparator);
  row.sourceTime = at;
  row.wirePayload = event;
  return row;
}
