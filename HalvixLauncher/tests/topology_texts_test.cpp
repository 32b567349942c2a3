// What the diagram says and chooses without a painter: card metrics, status dots, headings, captions, the relay's
// dimming, packet colours, menus, reordering and accessibility labels.
#include <gtest/gtest.h>

#include <QTextDocument>

#include "kit/core/FlightTheme.h"
#include "kit/core/LiteralText.h"
#include "topology/core/FlightTopologyTexts.h"

namespace {

StarNode card(bool left, int children, int running = 0, bool standby = false, std::optional<bool> online = true)
{
  StarNode node;
  node.id = left ? "client" : "machine";
  node.left = left;
  node.name = "name";
  for (int i = 0; i < children; ++i) {
    node.children << QStringLiteral("row %1").arg(i);
    node.childIDs << QStringLiteral("r%1").arg(i);
  }
  node.running = running;
  node.standby = standby;
  node.online = online;
  return node;
}

TEST(TopologyTexts, MetricForEachCardKindAndCompactShowsOnlyTheCount)
{
  struct Case {
    StarNode node;
    QString full;
    QString compact;
  } cases[] = {
      {card(true, 3), "3 个对话", "3"},
      {card(true, 0), "0 个对话", ""},
      {card(false, 5, 2), "执行中 2", "5"},
      {card(false, 1, 0, true), "待命", "1"},
      {card(false, 4), "4 个项目", "4"},
      {card(false, 0), "0 个项目", "0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cardMetricText(c.node, false), c.full);
    EXPECT_EQ(cardMetricText(c.node, true), c.compact);
  }
}

TEST(TopologyTexts, StatusDotFirstRuleThatApplies)
{
  using R = FlightRelayState;
  struct Case {
    R relay;
    StarNode node;
    StarStatusDot dot;
  } cases[] = {
      {R::reconnecting, card(false, 1, 2, false, false), StarStatusDot::reconnecting},
      {R::offline, card(false, 1, 2), StarStatusDot::hollow},
      {R::connected, card(false, 1, 2, false, false), StarStatusDot::hollow},
      {R::connected, card(false, 1, 2, true), StarStatusDot::spinner},
      {R::connected, card(true, 1), StarStatusDot::online},
      {R::connected, card(true, 1, 0, false, std::nullopt), StarStatusDot::unknown},
      {R::connected, card(false, 1, 0, true), StarStatusDot::standby},
  };
  for (const Case& c : cases)
    EXPECT_EQ(starStatusDot(c.relay, c.node), c.dot);
}

TEST(TopologyTexts, HeadingsCountEveryNodeAndOnlyClientsHaveTheDashForm)
{
  std::vector<StarNode> nodes = {card(true, 0), card(true, 0, 0, false, std::nullopt), card(true, 0, 0, false, false),
                                 card(false, 0), card(false, 0, 0, false, std::nullopt)};
  EXPECT_EQ(clientHeading(nodes), "AI 客户端 · —/3 在线");
  EXPECT_EQ(machineHeading(nodes), "机器 · 1/2 在线");
  nodes[1].online = true;
  EXPECT_EQ(clientHeading(nodes), "AI 客户端 · 2/3 在线");
  EXPECT_EQ(clientHeading({card(false, 0)}), std::nullopt);
  EXPECT_EQ(machineHeading({card(true, 0)}), std::nullopt);
}

TEST(TopologyTexts, EmptyStateAndStatusLines)
{
  EXPECT_EQ(blinkCursor(0.2, true), "▍");
  EXPECT_EQ(blinkCursor(0.6, true), " ");
  EXPECT_EQ(blinkCursor(0.2, false), " ");

  const FlightEmptyState idle = emptyStateTexts(false, "▍");
  EXPECT_EQ(idle.title, "尚未连接 AI 客户端");
  EXPECT_EQ(idle.status, "WAITING FOR CONNECTION▍");
  EXPECT_EQ(idle.hint, "在 AI 客户端里添加 Halvix 后，它会出现在左侧");
  const FlightEmptyState searching = emptyStateTexts(true, " ");
  EXPECT_EQ(searching.title, "正在发现 AI 客户端");
  EXPECT_EQ(searching.status, "SEARCHING ");
  EXPECT_EQ(searching.hint, "本机已就绪 · 正在等待客户端响应");

  using R = FlightRelayState;
  struct Case {
    R relay;
    QString status;
    QString detail;
  } cases[] = {
      {R::idle, "STANDBY▍", "没有进行中的调用"},
      {R::searching, "SEARCHING▍", "正在发现新的客户端"},
      {R::connected, "RELAY · 已连接", "2.4 msg/s · 在途 3"},
      {R::reconnecting, "RECONNECTING▍", "网络中断 · 正在重连"},
      {R::offline, "OFFLINE", "中继已关闭"},
  };
  for (const Case& c : cases) {
    const FlightStatusLines lines = statusLines(c.relay, "▍", 12 / 5.0, 3);
    EXPECT_EQ(lines.status, c.status);
    EXPECT_EQ(lines.detail, c.detail);
  }
  EXPECT_EQ(moreCardsText(4), "还有 4 个 · 滚动查看");
}

TEST(TopologyTexts, NotesFadeInAndOut)
{
  struct Case {
    double age;
    double alpha;
  } cases[] = {{0, 0}, {0.1, 0.5}, {0.2, 1}, {5.25, 1}, {5.375, 0.5}, {5.5, 0}, {7, 0}};
  for (const Case& c : cases)
    EXPECT_NEAR(noteAlpha(c.age), c.alpha, 1e-9) << c.age;
}

TEST(TopologyTexts, RelayAlphaAndPacketColourAndFade)
{
  EXPECT_EQ(relayAlpha(FlightRelayState::connected), 1);
  EXPECT_EQ(relayAlpha(FlightRelayState::idle), 1);
  EXPECT_EQ(relayAlpha(FlightRelayState::reconnecting), 0.75);
  EXPECT_EQ(relayAlpha(FlightRelayState::offline), 0.45);

  StarPacket packet;
  EXPECT_EQ(packetColour(packet, 0), FlightTheme::accent);
  packet.returning = true;
  EXPECT_EQ(packetColour(packet, 0), FlightTheme::accent2);
  packet.observed = "error";
  EXPECT_EQ(packetColour(packet, 0), FlightTheme::err);
  EXPECT_EQ(packetFade(packet, 0), 1);

  packet.timeoutAt = 100;
  struct Case {
    double age;
    DynColor colour;
    double fade;
  } cases[] = {
      {0, FlightTheme::accent, 1},
      {0.35, FlightTheme::mix(FlightTheme::accent, FlightTheme::warn, 0.5), 1},
      {0.7, FlightTheme::warn, 1},
      {4.2, FlightTheme::warn, 1},
      {5.2, FlightTheme::warn, 0.5},
      {6.2, FlightTheme::warn, 0},
  };
  for (const Case& c : cases) {
    const DynColor colour = packetColour(packet, 100 + c.age);
    for (const auto& [got, want] : {std::pair{colour.dark, c.colour.dark}, std::pair{colour.light, c.colour.light}}) {
      EXPECT_NEAR(got.r, want.r, 1e-9) << c.age;
      EXPECT_NEAR(got.g, want.g, 1e-9) << c.age;
      EXPECT_NEAR(got.b, want.b, 1e-9) << c.age;
    }
    EXPECT_NEAR(packetFade(packet, 100 + c.age), c.fade, 1e-9) << c.age;
  }
}

TEST(TopologyTexts, MovingAndDraggingReorderAColumn)
{
  const QStringList ids{"a", "b", "c"};
  EXPECT_EQ(movedIds(ids, "a", -1), std::nullopt);
  EXPECT_EQ(movedIds(ids, "c", 1), std::nullopt);
  EXPECT_EQ(movedIds(ids, "a", 1), (QStringList{"b", "a", "c"}));

  StarNode third = card(true, 0);
  third.id = "c";
  third.rect = {0, 100, 100, 40};
  EXPECT_EQ(draggedIds(ids, "a", third, 130), (QStringList{"b", "c", "a"}));
  EXPECT_EQ(draggedIds(ids, "a", third, 110), (QStringList{"b", "a", "c"}));
  EXPECT_EQ(draggedIds(ids, "c", third, 110), std::nullopt);

  StarNode group = third;
  group.id = "__group";
  group.isGroup = true;
  group.members = {"b", "c"};
  EXPECT_EQ(draggedIds(ids, "a", group, 110), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(draggedIds(ids, "a", group, 130), (QStringList{"b", "c", "a"}));
}

TEST(TopologyTexts, MenusAndTooltipsShowRelayNamesLiterally)
{
  StarNode node = card(true, 0);
  node.id = "n";
  node.name = "<b>x</b> & y";
  StarNode other = card(true, 0);
  other.id = "o";
  StarNode group = card(true, 0);
  group.isGroup = true;
  group.members = {"n"};

  QTextDocument shown;
  shown.setHtml(plainTooltipMarkup(nodeTooltip(node)));
  EXPECT_EQ(shown.toPlainText(), "<b>x</b> & y · 点击展开，拖动排序");

  const auto items = groupMenuItems({node, other}, group);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].title, "<b>x</b> && y");
  EXPECT_EQ(nodeTooltip(group), "点击选择其他账户");

  const auto context = contextMenuItems(node);
  ASSERT_EQ(context.size(), 3u);
  EXPECT_EQ(context[0].title, "查看详情");
  EXPECT_EQ(context[1].title, "向上移动");
  EXPECT_EQ(context[2].title, "向下移动");
  EXPECT_TRUE(contextMenuItems(group).empty());
  EXPECT_EQ(representedNode({node}, "n", "right"), std::nullopt);
  EXPECT_TRUE(representedNode({node}, "n", "left"));
}

TEST(TopologyTexts, AccessibilityLabels)
{
  StarNode client = card(true, 2);
  client.isFocused = true;
  client.inflight = 2;
  EXPECT_EQ(cardAccessibilityLabel(client, "Full Name"), "AI 客户端，Full Name，已展开，在线，在途 2");
  StarNode machine = card(false, 1, 0, false, std::nullopt);
  EXPECT_EQ(cardAccessibilityLabel(machine, "m"), "机器，m，已收起，状态未知，在途 0");
  StarNode group = machine;
  group.isGroup = true;
  group.name = "+3 台机器";
  EXPECT_EQ(cardAccessibilityLabel(group, "x"), "+3 台机器，选择其他节点");
  EXPECT_EQ(rowAccessibilityLabel(true, "chat", 1, 0), "对话，chat，筛选通讯，在途 1 次");
  EXPECT_EQ(rowAccessibilityLabel(false, "site", 0, 2), "项目，site，筛选通讯，在途 0 次，最近 8 秒写入 2 次");
  EXPECT_EQ(rowAccessibilityLabel(false, "gone", std::nullopt, 0), "项目，gone，筛选通讯");
}

} // namespace
