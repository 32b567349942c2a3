#pragma once
// What the diagram's drawing, menus and accessibility say and choose, without a painter: card metrics and
// status dots, the captions around the hub, the relay's dimming, packet colours, tooltips, menu items,
// accessibility labels and the reordering of a column.
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "kit/core/DynamicColor.h"
#include "relay/core/FlightTopologySnapshot.h"
#include "shell/core/FlightRelayState.h"
#include "topology/core/StarNode.h"
#include "topology/core/StarPacket.h"

// The right-hand figure of a card: conversations or folders, "执行中 N", "待命"; compact cards show the count.
QString cardMetricText(const StarNode& node, bool compact);

enum class StarStatusDot {
  reconnecting,  // filled warn, pulsing
  hollow,        // relay offline or card offline
  spinner,       // something running
  online,
  unknown,       // online state not reported
  standby,
};
StarStatusDot starStatusDot(FlightRelayState relay, const StarNode& node);

// The rows of an open card that have a link (its conversations or folders in use), in row order: each gets a
// route of its own instead of the card's plain route. None for a closed card.
QStringList linkedRowIds(const StarNode& card, const std::vector<FlightLink>& links);

// Opacity of the whole picture under the relay state.
double relayAlpha(FlightRelayState relay);

// "AI 客户端 · 2/3 在线" ("—" for the figure when any client has no online state); none without clients.
std::optional<QString> clientHeading(const std::vector<StarNode>& nodes);
// "机器 · 1/2 在线"; none without machines.
std::optional<QString> machineHeading(const std::vector<StarNode>& nodes);

// The blinking block cursor of the status lines (a space in its off phase and without motion).
QString blinkCursor(double time, bool motionAllowed);

struct FlightEmptyState {
  QString title;
  QString status;
  QString hint;
};
// Shown while no card is laid out and the relay is idle or searching.
FlightEmptyState emptyStateTexts(bool searching, const QString& cursor);

struct FlightStatusLines {
  QString status;
  QString detail;
};
// The status and detail under the hub; `eventRate` in messages per second.
FlightStatusLines statusLines(FlightRelayState relay, const QString& cursor, double eventRate, int activeCalls);

// Note opacity `age` seconds after it was made: in over 0.2 s, out over the last 0.25 s before 5.5 s.
double noteAlpha(double age);

// "还有 N 个 · 滚动查看"
QString moreCardsText(int hidden);

// Packet colour: error red, returning accent2, else accent; a timed-out packet turns amber over 0.7 s.
DynColor packetColour(const StarPacket& packet, double now);
// 1, or after a time-out fading out between 4.2 and 6.2 s.
double packetFade(const StarPacket& packet, double now);

// Hover tooltip as plain text (shown through plainTooltipMarkup, kit/core/LiteralText.h).
QString nodeTooltip(const StarNode& node);

// A menu entry of the diagram: its title as the menu shows it (menuTitle, kit/core/LiteralText.h), the action,
// and the card it names.
struct StarMenuItem {
  QString title;
  QString action;  // "select", "details", "up", "down"
  QString id;
  QString side;    // "left" or "right"
};
// The group card's folded cards, in node order; each selects its card.
std::vector<StarMenuItem> groupMenuItems(const std::vector<StarNode>& nodes, const StarNode& group);
// "查看详情", "向上移动", "向下移动" for a card; none for a group card.
std::vector<StarMenuItem> contextMenuItems(const StarNode& card);
// The node a menu item names: same id and same column.
std::optional<StarNode> representedNode(const std::vector<StarNode>& nodes, const QString& id, const QString& side);

// The ids of one column after moving `id` by `offset` places; none when it cannot move.
std::optional<QStringList> movedIds(QStringList ids, const QString& id, int offset);
// The ids of one column while `dragId` is dragged over `target` at `y`; none when nothing changes.
std::optional<QStringList> draggedIds(QStringList ids, const QString& dragId, const StarNode& target, double y);

// Spoken labels. `shownName` is the client's full name where the relay gives one.
QString cardAccessibilityLabel(const StarNode& card, const QString& shownName);
QString rowAccessibilityLabel(bool client, const QString& text, std::optional<int> inflight, int recentWrites);
