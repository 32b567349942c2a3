#include "topology/core/FlightTopologyTexts.h"

#include <algorithm>
#include <cmath>

#include "kit/core/FlightTheme.h"
#include "kit/core/LiteralText.h"

namespace {
const QString kSep = QStringLiteral("，");
}

QString cardMetricText(const StarNode& node, bool compact)
{
  const int c = int(node.children.size());
  if (compact)
    return node.left && c == 0 ? QString() : QString::number(c);
  if (node.left)
    return QString::number(c) + QStringLiteral(" 个对话");
  if (node.running >= 1)
    return QStringLiteral("执行中 ") + QString::number(node.running);
  if (node.standby)
    return QStringLiteral("待命");
  return QString::number(c) + QStringLiteral(" 个项目");
}

StarStatusDot starStatusDot(FlightRelayState relay, const StarNode& node)
{
  if (relay == FlightRelayState::reconnecting)
    return StarStatusDot::reconnecting;
  if (relay == FlightRelayState::offline || node.online == false)
    return StarStatusDot::hollow;
  if (node.running >= 1)
    return StarStatusDot::spinner;
  if (node.standby)
    return StarStatusDot::standby;
  return node.online ? StarStatusDot::online : StarStatusDot::unknown;
}

QStringList linkedRowIds(const StarNode& card, const std::vector<FlightLink>& links)
{
  QStringList rows;
  if (!card.isFocused)
    return rows;
  for (const QString& child : card.childIDs) {
    const bool linked = std::any_of(links.begin(), links.end(), [&](const FlightLink& link) {
      return card.left ? link.conversationId == child : link.bindingId == child;
    });
    if (linked)
      rows << child;
  }
  return rows;
}

double relayAlpha(FlightRelayState relay)
{
  switch (relay) {
  case FlightRelayState::offline:
    return 0.45;
  case FlightRelayState::reconnecting:
    return 0.75;
  default:
    return 1;
  }
}

std::optional<QString> clientHeading(const std::vector<StarNode>& nodes)
{
  int count = 0, online = 0;
  bool unknown = false;
  for (const StarNode& node : nodes) {
    if (!node.left)
      continue;
    ++count;
    unknown = unknown || !node.online;
    online += node.online == true;
  }
  if (count == 0)
    return std::nullopt;
  const QString figure = unknown ? QStringLiteral("—") : QString::number(online);
  return QStringLiteral("AI 客户端 · %1/%2 在线").arg(figure).arg(count);
}

std::optional<QString> machineHeading(const std::vector<StarNode>& nodes)
{
  int count = 0, online = 0;
  for (const StarNode& node : nodes) {
    if (node.left)
      continue;
    ++count;
    online += node.online == true;
  }
  if (count == 0)
    return std::nullopt;
  return QStringLiteral("机器 · %1/%2 在线").arg(online).arg(count);
}

QString blinkCursor(double time, bool motionAllowed)
{
  const bool on = motionAllowed && qint64(std::floor(time / 0.53)) % 2 == 0;
  return on ? QStringLiteral("▍") : QStringLiteral(" ");
}

FlightEmptyState emptyStateTexts(bool searching, const QString& cursor)
{
  if (searching)
    return {QStringLiteral("正在发现 AI 客户端"), QStringLiteral("SEARCHING") + cursor,
            QStringLiteral("本机已就绪 · 正在等待客户端响应")};
  return {QStringLiteral("尚未连接 AI 客户端"), QStringLiteral("WAITING FOR CONNECTION") + cursor,
          QStringLiteral("在 AI 客户端里添加 Halvix 后，它会出现在左侧")};
}

FlightStatusLines statusLines(FlightRelayState relay, const QString& cursor, double eventRate, int activeCalls)
{
  switch (relay) {
  case FlightRelayState::idle:
    return {QStringLiteral("STANDBY") + cursor, QStringLiteral("没有进行中的调用")};
  case FlightRelayState::searching:
    return {QStringLiteral("SEARCHING") + cursor, QStringLiteral("正在发现新的客户端")};
  case FlightRelayState::connected:
    return {QStringLiteral("RELAY · 已连接"),
            QString::asprintf("%.1f msg/s · 在途 %d", eventRate, activeCalls)};
  case FlightRelayState::reconnecting:
    return {QStringLiteral("RECONNECTING") + cursor, QStringLiteral("网络中断 · 正在重连")};
  case FlightRelayState::offline:
    return {QStringLiteral("OFFLINE"), QStringLiteral("中继已关闭")};
  }
  return {};
}

double noteAlpha(double age)
{
  return std::min(5 * age, 1.0) * std::clamp((5.5 - age) * 4, 0.0, 1.0);
}

QString moreCardsText(int hidden)
{
  return QStringLiteral("还有 %1 个 · 滚动查看").arg(hidden);
}

DynColor packetColour(const StarPacket& packet, double now)
{
  if (packet.timeoutAt)
    return FlightTheme::mix(FlightTheme::accent, FlightTheme::warn,
                            std::clamp((now - *packet.timeoutAt) / 0.7, 0.0, 1.0));
  if (packet.observed == QLatin1String("error"))
    return FlightTheme::err;
  return packet.returning ? FlightTheme::accent2 : FlightTheme::accent;
}

double packetFade(const StarPacket& packet, double now)
{
  if (!packet.timeoutAt)
    return 1;
  return std::clamp(1 - (now - *packet.timeoutAt - 4.2) * 0.5, 0.0, 1.0);
}

QString nodeTooltip(const StarNode& node)
{
  if (node.isGroup)
    return QStringLiteral("点击选择其他") + (node.left ? QStringLiteral("账户") : QStringLiteral("机器"));
  return node.name + QStringLiteral(" · 点击展开，拖动排序");
}

static QString sideOf(const StarNode& node)
{
  return node.left ? QStringLiteral("left") : QStringLiteral("right");
}

std::vector<StarMenuItem> groupMenuItems(const std::vector<StarNode>& nodes, const StarNode& group)
{
  std::vector<StarMenuItem> items;
  for (const StarNode& node : nodes) {
    if (node.left == group.left && group.members.contains(node.id))
      items.push_back({menuTitle(node.name), QStringLiteral("select"), node.id, sideOf(node)});
  }
  return items;
}

std::vector<StarMenuItem> contextMenuItems(const StarNode& card)
{
  if (card.isGroup)
    return {};
  return {{QStringLiteral("查看详情"), QStringLiteral("details"), card.id, sideOf(card)},
          {QStringLiteral("向上移动"), QStringLiteral("up"), card.id, sideOf(card)},
          {QStringLiteral("向下移动"), QStringLiteral("down"), card.id, sideOf(card)}};
}

std::optional<StarNode> representedNode(const std::vector<StarNode>& nodes, const QString& id, const QString& side)
{
  const bool left = side == QLatin1String("left");
  for (const StarNode& node : nodes) {
    if (node.id == id && node.left == left)
      return node;
  }
  return std::nullopt;
}

std::optional<QStringList> movedIds(QStringList ids, const QString& id, int offset)
{
  const qsizetype i = ids.indexOf(id);
  const qsizetype j = i + offset;
  if (i < 0 || j < 0 || j >= ids.size())
    return std::nullopt;
  ids.swapItemsAt(i, j);
  return ids;
}

std::optional<QStringList> draggedIds(QStringList ids, const QString& dragId, const StarNode& target, double y)
{
  const qsizetype l = ids.indexOf(dragId);
  if (l < 0)
    return std::nullopt;
  const double middle = target.rect.y + target.rect.height / 2;
  QString targetId = target.id;
  if (target.isGroup) {
    if (target.members.isEmpty())
      return std::nullopt;
    targetId = y < middle ? target.members.first() : target.members.last();
  }
  const qsizetype i = ids.indexOf(targetId);
  if (i < 0 || targetId == dragId)
    return std::nullopt;
  ids.removeAt(l);
  const qsizetype k = i + (y >= middle ? 1 : 0) - (l < i ? 1 : 0);
  ids.insert(std::clamp<qsizetype>(k, 0, ids.size()), dragId);
  return ids;
}

QString cardAccessibilityLabel(const StarNode& card, const QString& shownName)
{
  if (card.isGroup)
    return card.name + QStringLiteral("，选择其他节点");
  const QString online = !card.online ? QStringLiteral("状态未知")
                         : *card.online ? QStringLiteral("在线")
                                        : QStringLiteral("离线");
  return QStringList{card.left ? QStringLiteral("AI 客户端") : QStringLiteral("机器"), shownName,
                     card.isFocused ? QStringLiteral("已展开") : QStringLiteral("已收起"), online,
                     QStringLiteral("在途 ") + QString::number(card.inflight)}
      .join(kSep);
}

QString rowAccessibilityLabel(bool client, const QString& text, std::optional<int> inflight, int recentWrites)
{
  QString label = (client ? QStringLiteral("对话") : QStringLiteral("项目")) + kSep + text + QStringLiteral("，筛选通讯");
  if (inflight)
    label += QStringLiteral("，在途 ") + QString::number(*inflight) + QStringLiteral(" 次");
  if (recentWrites > 0)
    label += QStringLiteral("，最近 8 秒写入 ") + QString::number(recentWrites) + QStringLiteral(" 次");
  return label;
}
