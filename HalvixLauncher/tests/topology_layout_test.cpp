// Where the diagram puts its columns, cards and hub, how a focused card folds its neighbours into group
// cards, how a long column scrolls, and the hover fade.
#include <gtest/gtest.h>

#include <numbers>

#include "TopologyTestSupport.h"
#include "topology/core/FlightHubLayout.h"

namespace {

std::vector<StarNode> cards(int clients, int machines, int childrenEach = 0)
{
  std::vector<StarNode> out;
  for (int i = 0; i < clients + machines; ++i) {
    StarNode n;
    n.left = i < clients;
    n.id = (n.left ? "c" : "m") + QString::number(n.left ? i + 1 : i - clients + 1);
    n.name = n.id;
    for (int k = 0; k < childrenEach; ++k) {
      n.childIDs.append(n.id + "-row" + QString::number(k));
      n.children.append("row");
    }
    n.inflight = i + 1;
    n.running = 1;
    out.push_back(n);
  }
  return out;
}

FlightLayoutInputs view(double width, double height)
{
  FlightLayoutInputs in;
  in.width = width;
  in.height = height;
  return in;
}

TEST(TopologyLayout, ColumnWidths)
{
  const struct {
    double width;
    int clients;
    std::optional<QString> focus;
    double expected;
  } rows[] = {
      {800, 3, std::nullopt, 160},  // 0.2 × 800 below the cap of 178
      {800, 5, std::nullopt, 158},  // four or more cards cap at 158
      {1000, 3, std::nullopt, 178},
      {500, 3, std::nullopt, 124},  // 100 raised to 124
      {500, 3, "c2", 145},  // a focused column takes 0.29 × 500
      {1000, 3, "c2", 200},
      {500, 3, "gone", 145},  // focus counts even when its card is gone
  };
  for (const auto& row : rows) {
    FlightLayoutInputs in = view(row.width, 600);
    in.focusedLeft = row.focus;
    const FlightLayout layout = positionedLayout(cards(row.clients, 1), in);
    EXPECT_EQ(layout.left.width, row.expected) << row.width << " " << row.clients;
    EXPECT_EQ(layout.nodes.front().rect.width, row.expected);
  }
}

TEST(TopologyLayout, SingleCardsMeetTheHubStraightAcross)
{
  const FlightLayout layout = positionedLayout(cards(1, 1), view(800, 600));
  const FlightHub::Geometry& g = layout.geometry;
  EXPECT_EQ(g.top, 46);
  EXPECT_EQ(g.bottom, 582);
  EXPECT_EQ(layout.left.angles, std::vector<double>{std::numbers::pi});
  EXPECT_EQ(layout.right.angles, std::vector<double>{0});
  EXPECT_EQ(layout.left.centers, std::vector<double>{(46 + 582) / 2.0});  // centred in the band
  EXPECT_EQ(g.centerY, (46 + 582) / 2.0 + 4);
  EXPECT_EQ(g.leftX, 94);
  EXPECT_EQ(g.rightX, 800 - 14 - 80);
  EXPECT_EQ(g.centerX, 400);
  EXPECT_NEAR(g.radius, 90.4, 1e-9);  // a fifth of the gap between the columns

  // No cards at all: a larger hub and empty columns.
  const FlightLayout empty = positionedLayout({}, view(800, 600));
  EXPECT_NEAR(empty.geometry.radius, 90.4 * 1.45, 1e-9);
  EXPECT_TRUE(empty.nodes.empty());
  EXPECT_TRUE(empty.left.centers.empty());
  EXPECT_EQ(empty.left.maximumScroll, 0);
}

TEST(TopologyLayout, OnAShortDiagramTheHubRisesThenShrinksSoItsCaptionsStayInTheBand)
{
  const struct {
    double height;
    bool cards;
    double centerY, radius;
  } rows[] = {
      {600, true, (46 + 582) / 2.0 + 4, 90.4},  // room enough: as always
      {311, true, (46 + 293) / 2.0 + 4, 0.24 * (293 - 46)},
      {230, true, 212 - 59 - 44, 44},           // risen: the detail line ends on the band's lower edge
      {200, true, 46 + 38.5, 38.5},             // risen to the band's top, then smaller
      {600, false, (46 + 582) / 2.0 + 4, 90.4 * 1.45},
      {300, false, 46 + 75, 75},  // the empty state's three lines: risen to the top, and 82 became 75
  };
  for (const auto& row : rows) {
    const FlightLayout layout = positionedLayout(row.cards ? cards(1, 1) : std::vector<StarNode>{}, view(800, row.height));
    const FlightHub::Geometry& g = layout.geometry;
    EXPECT_NEAR(g.centerY, row.centerY, 1e-9) << row.height << " " << row.cards;
    EXPECT_NEAR(g.radius, row.radius, 1e-9) << row.height << " " << row.cards;
    const double depth = row.cards ? FlightHub::captionDepth : FlightHub::emptyCaptionDepth;
    EXPECT_LE(g.centerY + g.radius + depth, g.bottom + 1e-9) << row.height << " " << row.cards;
  }
}

TEST(TopologyLayout, FocusFoldsNeighboursIntoGroupCards)
{
  FlightLayoutInputs in = view(1100, 700);
  in.focusedLeft = "c3";
  const FlightLayout layout = positionedLayout(cards(6, 2, 2), in);
  ASSERT_EQ(layout.left.heights.size(), 3u);
  const StarNode& above = layout.nodes[0];
  const StarNode& focused = layout.nodes[1];
  const StarNode& below = layout.nodes[2];
  EXPECT_EQ(above.id, QStringLiteral("__group_left_above"));
  EXPECT_EQ(above.name, QStringLiteral("上方 · 2 个账户"));
  EXPECT_EQ(above.subtitle, QStringLiteral("点击选择"));
  EXPECT_EQ(above.members, (QStringList{"c1", "c2"}));
  EXPECT_EQ(above.inflight, 1 + 2);
  EXPECT_EQ(above.running, 2);
  EXPECT_TRUE(above.isGroup);
  EXPECT_EQ(focused.id, QStringLiteral("c3"));
  EXPECT_TRUE(focused.isFocused);
  EXPECT_EQ(below.name, QStringLiteral("下方 · 3 个账户"));
  EXPECT_EQ(below.members, (QStringList{"c4", "c5", "c6"}));
  EXPECT_EQ(layout.left.heights, (std::vector<double>{32, 52 + 22 * 2, 32}));
  EXPECT_FALSE(layout.left.compact);

  // A group card stands for its members; the focused card for itself.
  EXPECT_EQ(visibleNode("c5", true, layout.nodes)->id, QStringLiteral("__group_left_below"));
  EXPECT_EQ(visibleNode("c3", true, layout.nodes)->id, QStringLiteral("c3"));
  EXPECT_EQ(visibleNode("c3", false, layout.nodes), nullptr);

  // Focusing the first card makes no upper group; machines group as "机器".
  in.focusedLeft = "c1";
  in.focusedRight = "m2";
  const FlightLayout first = positionedLayout(cards(6, 3), in);
  EXPECT_EQ(first.nodes[0].id, QStringLiteral("c1"));
  EXPECT_EQ(first.nodes[1].name, QStringLiteral("下方 · 5 个账户"));
  EXPECT_EQ(first.nodes[2].name, QStringLiteral("上方 · 1 个机器"));
  EXPECT_EQ(first.nodes[4].name, QStringLiteral("下方 · 1 个机器"));
}

TEST(TopologyLayout, CardHeightsBySizeOfColumn)
{
  // Up to three cards: taller with more rows (46, 69, 86, 100); four or more: compact, 32 each.
  std::vector<StarNode> three = cards(3, 0);
  three[1].children = {"a"};
  three[2].children = {"a", "b", "c", "d"};
  EXPECT_EQ(positionedLayout(three, view(1100, 700)).left.heights, (std::vector<double>{46, 69, 100}));
  three[0].children = {"a", "b"};
  EXPECT_EQ(positionedLayout(three, view(1100, 700)).left.heights[0], 86);
  const FlightLayout four = positionedLayout(cards(4, 0, 3), view(1100, 700));
  EXPECT_TRUE(four.left.compact);
  EXPECT_EQ(four.left.heights, (std::vector<double>(4, 32)));
}

TEST(TopologyLayout, LongColumnScrollsWithinItsRange)
{
  TopologyWorld world;
  auto model = world.model();
  // Ten clients and this Mac, as the relay would report them.
  model->setSnapshot(fixtureSnapshot("traffic", [](QJsonObject& document) {
    QJsonArray clients;
    for (int i = 0; i < 10; ++i)
      clients.append(QJsonObject{{"id", "c" + QString::number(i)}, {"name", "client"}});
    document["clients"] = clients;
    for (const char* list : {"conversations", "bindings", "links"})
      document[list] = QJsonArray();
  }));
  model->setViewSize(800, 300 + 46 + 18);  // a 300-point band

  FlightLayout layout = model->positioned();
  const FlightHub::LaneLayout& lane = layout.left;
  EXPECT_TRUE(lane.compact);
  // 10 × 32 = 320 > 300: the spacing drops to its floor of 8.
  EXPECT_EQ(lane.centers[1] - lane.centers[0], 32 + 8);
  EXPECT_EQ(lane.maximumScroll, 320 + 9 * 8 - 300 + 16);
  EXPECT_EQ(lane.centers[0], 54 + 16);  // from the top, not centred
  EXPECT_EQ(lane.hidden, 3);  // the last three end below bottom − 4

  model->scrollWheel(100, 40);
  EXPECT_EQ(model->leftScroll, 40);
  EXPECT_EQ(model->positioned().left.centers[0], 54 + 16 - 40);
  model->scrollWheel(100, 1000);
  EXPECT_EQ(model->leftScroll, lane.maximumScroll);
  EXPECT_EQ(model->positioned().left.hidden, 0);
  model->scrollWheel(100, -5000);
  EXPECT_EQ(model->leftScroll, 0);
  model->scrollWheel(700, 50);  // the right column is empty: nothing to scroll
  EXPECT_EQ(model->rightScroll, 0);

  // Content that fits but comes within 16 points of the band: scrollable in name, yet it stays centred.
  const FlightHub::LaneLayout snug = layoutLane(cards(8, 0), true, 158, false, 0, 46 + 320);
  EXPECT_EQ(snug.maximumScroll, 8);  // 312 points of cards in a 320-point band
  EXPECT_EQ(layoutLane(cards(8, 0), true, 158, false, 5, 46 + 320).centers, snug.centers);
}

TEST(TopologyLayout, SandboxKeepsRoomForTheDevelopmentPanel)
{
  const struct {
    bool sandbox;
    std::optional<bool> expanded;
    double bottom;
  } rows[] = {
      {false, std::nullopt, 700 - 18},
      {false, true, 700 - 18},
      {true, true, 700 - 158},
      {true, false, 700 - 60},
      {true, std::nullopt, 700 - 60},
  };
  for (const auto& row : rows) {
    TopologyWorld world;
    auto model = world.model(row.sandbox);
    model->setDevPanelExpanded(row.expanded);
    EXPECT_EQ(model->positioned().geometry.bottom, row.bottom) << row.sandbox;
  }
  EXPECT_EQ(positionedLayout({}, view(300, 20)).geometry.bottom, 46);  // never above the band's top
}

TEST(TopologyLayout, HoverFadesOtherCards)
{
  EXPECT_EQ(focusAlpha("a", std::nullopt, std::nullopt, 0, 10, true), 1);
  EXPECT_EQ(focusAlpha("a", "a", std::nullopt, 0, 10, true), 1);
  EXPECT_NEAR(focusAlpha("b", "a", std::nullopt, 10, 10.06, true), 0.65, 1e-9);  // half way through 0.12 s
  EXPECT_NEAR(focusAlpha("b", "a", std::nullopt, 10, 10.5, true), 0.3, 1e-9);
  EXPECT_EQ(focusAlpha("b", "a", std::nullopt, 10, 10, false), 0.3);  // no motion: at once
  EXPECT_EQ(flightDrawerFrame(1100, 700), (KitRect{828, 10, 262, 680}));
  EXPECT_EQ(flightDrawerFrame(200, 10).height, 0);
}

}  // namespace
