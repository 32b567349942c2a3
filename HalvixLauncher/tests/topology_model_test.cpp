// The diagram model's cards and statistics: names and order, selection after a snapshot change, recent
// writes, online time, observed calls, the drawer's content and the placeholder for this Mac. Snapshots are
// read by the real parser from the fake relay's scenario data/topology/diagram.json.
#include <gtest/gtest.h>

#include <ctime>

#include "TopologyTestSupport.h"
#include "kit/core/FlightTheme.h"
#include "topology/core/FlightDrawerStatus.h"
#include "topology/core/StarNodes.h"

namespace {

using testing_support::editJson;

// Conversation times are shown in local time: pin the zone so the expected texts hold anywhere.
const bool utc = [] {
  qputenv("TZ", "UTC");
  tzset();
  return true;
}();

QStringList ids(const std::vector<StarNode>& nodes)
{
  QStringList out;
  for (const StarNode& n : nodes)
    out.append(n.id);
  return out;
}

FlightTopologySnapshot diagram() { return fixtureSnapshot("diagram"); }

// The snapshot without one node, as a later relay reply would have it.
FlightTopologySnapshot without(FlightTopologySnapshot s, const QString& id)
{
  std::erase_if(s.clients, [&](const FlightTopologyNode& n) { return n.id == id; });
  std::erase_if(s.machines, [&](const FlightTopologyNode& n) { return n.id == id; });
  return s;
}

TEST(TopologyModel, CardNamesRowsAndCounts)
{
  TopologyWorld world;
  auto model = world.model();
  FlightTopologySnapshot s = diagram();
  s.machines[0].status = QStringLiteral("待命");  // the page may mark this Mac as standing by
  model->setSnapshot(s);
  const std::vector<StarNode> nodes = model->nodes();
  ASSERT_EQ(ids(nodes), (QStringList{"x-a1b2", "y-c3d4", "z", "blank", "m-studio", "m-build", "m-laptop"}));
  EXPECT_EQ(nodes[0].name, QStringLiteral("Alpha · a1b2"));  // same name but for case: the id tells them apart
  EXPECT_EQ(nodes[1].name, QStringLiteral("alpha · c3d4"));
  EXPECT_EQ(nodes[2].name, QStringLiteral("lab"));  // label before full name, kept bare when unique
  EXPECT_EQ(nodes[2].subtitle, QStringLiteral("lab"));
  EXPECT_EQ(nodes[3].name, QStringLiteral("AI 客户端"));
  EXPECT_EQ(nodes[0].children, (QStringList{"对话 · 09:00", "对话 · 2 月 26 日", "未识别对话"}));
  EXPECT_EQ(nodes[0].childIDs, (QStringList{"c1", "c2", "c3"}));
  EXPECT_EQ(nodes[0].inflight, 3);
  EXPECT_EQ(nodes[0].running, 1);
  EXPECT_FALSE(nodes[0].standby);  // busy
  EXPECT_EQ(nodes[2].children, QStringList{"对话"});
  EXPECT_TRUE(nodes[2].standby);  // online with one idle conversation
  EXPECT_EQ(nodes[3].online, false);

  const StarNode& mac = nodes[4];
  EXPECT_FALSE(mac.left);
  EXPECT_EQ(mac.subtitle, QStringLiteral("这台 Mac"));
  EXPECT_EQ(nodes[5].subtitle, QStringLiteral("在线"));
  EXPECT_TRUE(mac.standby);
  EXPECT_EQ(mac.children, QStringList{"site"});  // folders only
  EXPECT_EQ(mac.childIDs, QStringList{"b-site"});
  EXPECT_EQ(mac.inflight, 4);  // over all bindings
  EXPECT_EQ(mac.running, 1);
  // Standby wins over running bindings in the drawer.
  EXPECT_EQ(flightDrawerStatus(mac, FlightRelayState::connected),
            (FlightDrawerStatus{QStringLiteral("待命"), FlightTheme::accent2}));
}

TEST(TopologyModel, SavedOrdersPutRememberedCardsFirst)
{
  std::vector<StarNode> plain(3);
  plain[0].id = "a";
  plain[1].id = "b";
  plain[2].id = "c";
  EXPECT_EQ(ids(ordered(plain, {"b", "x", "a", "b"})), (QStringList{"b", "a", "c"}));
  EXPECT_EQ(ids(ordered(plain, {})), (QStringList{"a", "b", "c"}));

  TopologyWorld world;
  world.settings->setValue("home.topology.leftOrder", QStringList{"z", "x-a1b2", "gone"});
  world.settings->setValue("home.topology.rightOrder", QStringList{"m-laptop"});
  auto model = world.model();
  model->setSnapshot(diagram());
  EXPECT_EQ(ids(model->nodes()), (QStringList{"z", "x-a1b2", "y-c3d4", "blank", "m-laptop", "m-studio", "m-build"}));
}

TEST(TopologyModel, RemovedSelectionMovesToTheFocusedMachineOrClears)
{
  TopologyWorld world;
  auto model = world.model();
  QStringList reports;
  model->onSelect = [&](const QString& kind, const QString& id, const QString& title) {
    reports.append(kind + "/" + id + "/" + title);
  };
  model->onClear = [&] { reports.append("clear"); };
  model->setSnapshot(diagram());

  model->selected = model->nodes()[2];  // client z
  model->focusedLeft = "z";
  model->focusedRight = "m-build";
  model->refreshDrawer();
  model->drawer().hidden = false;

  model->setSnapshot(without(diagram(), "z"));
  EXPECT_FALSE(model->focusedLeft);  // its node is gone
  ASSERT_TRUE(model->selected);
  EXPECT_EQ(model->selected->id, QStringLiteral("m-build"));
  EXPECT_TRUE(model->drawer().hidden);
  EXPECT_EQ(reports, QStringList{"machine/m-build/Build box"});
  EXPECT_EQ(model->drawer().content->id, QStringLiteral("m-build"));

  model->setSnapshot(without(without(diagram(), "z"), "m-build"));
  EXPECT_FALSE(model->selected);
  EXPECT_EQ(reports, (QStringList{"machine/m-build/Build box", "clear"}));
}

TEST(TopologyModel, RecentWritesCountOncePerCallForEightSeconds)
{
  TopologyWorld world;
  auto model = world.model();
  model->recordCompletedWrite("b-site", "old", world.wall - 9);
  model->recordCompletedWrite("b-site", "future", world.wall + 1);
  model->recordCompletedWrite("b-site", "w1", world.wall - 1);
  model->recordCompletedWrite("b-site", "w1", world.wall);  // the same call again
  model->recordCompletedWrite("b-site", "w2", world.wall);
  EXPECT_EQ(model->recentWriteCount("b-site"), 2);
  EXPECT_EQ(model->recentWriteCount("b-api"), 0);
  world.advance(7.5);
  EXPECT_EQ(model->recentWriteCount("b-site"), 1);  // w1 is 8.5 s old
  world.advance(1);
  EXPECT_EQ(model->recentWriteCount("b-site"), 0);
}

TEST(TopologyModel, OnlineTimeRunsOnlyWhileTheRelayIsConnected)
{
  TopologyWorld world;
  auto model = world.model();
  model->setSnapshot(diagram());
  EXPECT_FALSE(model->observedOnline("account:x-a1b2"));  // the relay is not connected yet

  model->setRelayState(FlightRelayState::connected);
  world.advance(10);
  EXPECT_EQ(model->observedOnline("account:x-a1b2"), 10.0);
  EXPECT_FALSE(model->observedOnline("account:blank"));  // offline
  EXPECT_FALSE(model->observedOnline("machine:m-laptop"));

  model->setRelayState(FlightRelayState::reconnecting);  // closes the open stretches
  world.advance(20);
  EXPECT_EQ(model->observedOnline("account:x-a1b2"), 10.0);
  EXPECT_EQ(model->observedOnline("machine:m-studio"), 10.0);

  model->setRelayState(FlightRelayState::connected);
  world.advance(5);
  FlightTopologySnapshot s = diagram();
  s.clients[0].online = false;
  model->setSnapshot(s);  // x-a1b2 goes offline: its stretch ends at this change
  world.advance(5);
  EXPECT_EQ(model->observedOnline("account:x-a1b2"), 15.0);
  EXPECT_EQ(model->observedOnline("machine:m-studio"), 20.0);
}

TEST(TopologyModel, ObservedCallsAndActiveCalls)
{
  TopologyWorld world;
  auto model = world.model();
  model->setSnapshot(diagram());
  model->setSnapshot(diagram());  // the same calls again count once
  // k-before was received before the observation began.
  EXPECT_EQ(model->observedCallCount("account:x-a1b2"), 1);
  EXPECT_EQ(model->observedCallCount("machine:m-studio"), 1);
  EXPECT_EQ(model->observedCallCount("account:z"), 1);
  EXPECT_EQ(model->observedCallCount("machine:m-build"), 1);
  EXPECT_EQ(model->observedCallCount("account:y-c3d4"), 0);

  // Live phases replace the snapshot's; words outside the phases count as in flight.
  EXPECT_EQ(model->activeCallCount(), 2);  // k-before, k-one
  model->receive("", "", "other", "returned", std::nullopt, "unknown", "k-one", std::nullopt, world.wall + 2);
  model->receive("", "", "other", "mystery", std::nullopt, "unknown", "three", std::nullopt, world.wall + 2);
  EXPECT_EQ(model->activeCallCount(), 2);  // k-before, three
  // A snapshot listing "calls" drops the live phases it already covers.
  model->setSnapshot(fixtureSnapshot("diagram", [](QJsonObject& d) {
    editJson(d, {QStringLiteral("generatedAt")}, "2026-03-01T10:00:03Z");
  }));
  EXPECT_TRUE(model->liveCallPhases().isEmpty());
}

TEST(TopologyModel, LivePhasesAgeOutWithoutCallsInSnapshots)
{
  TopologyWorld world;
  auto model = world.model();
  const FlightTopologySnapshot noCalls = fixtureSnapshot("diagram", [](QJsonObject& d) { d.remove("calls"); });
  model->setSnapshot(noCalls);
  model->receive("", "", "other", "started", std::nullopt, "unknown", "k", std::nullopt, world.wall);
  world.advance(299);
  model->setSnapshot(noCalls);
  EXPECT_EQ(model->liveCallPhases().size(), 1);
  world.advance(2);
  model->setSnapshot(noCalls);
  EXPECT_TRUE(model->liveCallPhases().isEmpty());
}

TEST(TopologyModel, DrawerStatusTable)
{
  const auto node = [](bool left, std::optional<bool> online, bool standby, int running) {
    StarNode n;
    n.left = left;
    n.online = online;
    n.standby = standby;
    n.running = running;
    return n;
  };
  const struct {
    StarNode node;
    FlightRelayState relay;
    const char* text;
    DynColor color;
  } rows[] = {
      {node(true, true, false, 0), FlightRelayState::reconnecting, "等待网络恢复", FlightTheme::warn},
      {node(false, true, true, 2), FlightRelayState::offline, "离线 · 中继已关闭", FlightTheme::text3},
      {node(false, false, true, 0), FlightRelayState::connected, "离线", FlightTheme::text3},
      {node(true, true, true, 0), FlightRelayState::connected, "待命", FlightTheme::accent2},
      {node(false, true, false, 3), FlightRelayState::connected, "执行中 · 3", FlightTheme::accent},
      {node(true, true, false, 3), FlightRelayState::idle, "已连接", FlightTheme::ok},
      {node(false, true, false, 0), FlightRelayState::searching, "在线", FlightTheme::ok},
      {node(false, std::nullopt, false, 0), FlightRelayState::connected, "状态未知", FlightTheme::text3},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(flightDrawerStatus(row.node, row.relay), (FlightDrawerStatus{QString::fromUtf8(row.text), row.color}))
        << row.text;
  }
}

TEST(TopologyModel, DrawerContentFollowsTheSelectedNode)
{
  TopologyWorld world;
  auto model = world.model();
  int drawerChanges = 0;
  model->onDrawerChanged = [&] { ++drawerChanges; };
  EXPECT_EQ(model->drawerAccessibilityLabel(), QStringLiteral("节点详情"));
  model->setSnapshot(diagram());
  model->setRelayState(FlightRelayState::connected);

  model->selected = model->nodes()[4];  // m-studio
  model->refreshDrawer();
  model->drawer().childScroll = 40;
  world.advance(3);
  model->refreshDrawer();
  const FlightNodeDrawerContent& content = *model->drawer().content;
  EXPECT_EQ(content.kind, QStringLiteral("机器"));
  EXPECT_EQ(content.name, QStringLiteral("Studio"));
  EXPECT_EQ(content.subtitle, QStringLiteral("这台 Mac"));
  EXPECT_EQ(content.status, QStringLiteral("执行中 · 1"));
  EXPECT_EQ(content.statusColor, FlightTheme::accent);
  EXPECT_EQ(content.inflight, 4);
  EXPECT_EQ(content.children, QStringList{"site"});
  EXPECT_EQ(content.onlineSeconds, 3.0);
  EXPECT_EQ(content.observedCalls, 1);
  EXPECT_EQ(model->drawer().childScroll, 40);  // same node: the list keeps its place
  EXPECT_EQ(model->drawerAccessibilityLabel(), QStringLiteral("机器，Studio，执行中 · 1"));

  model->selected = model->nodes()[0];
  model->refreshDrawer();
  EXPECT_EQ(model->drawer().content->kind, QStringLiteral("AI 客户端"));
  EXPECT_EQ(model->drawer().childScroll, 0);  // another node starts at the top
  EXPECT_EQ(drawerChanges, 3);

  // The drawer's figures tick once per second of animation time.
  world.run(*model, 0.5);
  const int afterHalf = drawerChanges;
  world.run(*model, 1);
  EXPECT_EQ(drawerChanges, afterHalf + 1);

  QStringList reports;
  model->onSelect = [&](const QString& kind, const QString& id, const QString&) { reports << kind + "/" + id; };
  model->onDisconnectNode = [&](const QString& kind, const QString& id) { reports << "cut " + kind + "/" + id; };
  model->drawerViewPressed();
  model->drawerDisconnectPressed();
  model->drawer().hidden = false;
  model->drawerClosePressed();
  EXPECT_EQ(reports, (QStringList{"account/x-a1b2", "cut account/x-a1b2"}));
  EXPECT_TRUE(model->drawer().hidden);
}

TEST(TopologyModel, PlaceholderMacOnlyBeforeTheRelayAnswers)
{
  TopologyWorld world;
  auto model = world.model();
  model->updateLocal({true, false});
  ASSERT_EQ(model->snapshot().machines.size(), 1u);
  const FlightTopologyNode& mac = model->snapshot().machines[0];
  EXPECT_EQ(mac.name, QStringLiteral("studio-mac"));
  EXPECT_EQ(mac.status, QStringLiteral("连接状态待确认"));
  EXPECT_TRUE(mac.local);
  EXPECT_FALSE(mac.online);
  EXPECT_TRUE(mac.id.isEmpty());
  EXPECT_TRUE(model->snapshot().clients.empty());
  EXPECT_FALSE(model->snapshot().clientsKnown);
  EXPECT_EQ(model->nodes()[0].subtitle, QStringLiteral("这台 Mac"));

  const FlightTopologySnapshot relay = diagram();
  model->setSnapshot(relay);
  int displays = 0;
  model->onNeedsDisplay = [&] { ++displays; };
  model->updateLocal({false, false, true});
  EXPECT_EQ(model->snapshot(), relay);
  EXPECT_EQ(model->checks(), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(displays, 0);
}

TEST(TopologyModel, HighlightAndBackgroundChanges)
{
  TopologyWorld world;
  auto model = world.model();
  model->setSnapshot(diagram());

  model->highlight(QStringLiteral("c4"));
  EXPECT_EQ(model->hovered(), QStringLiteral("z"));
  EXPECT_EQ(model->hoverChangedAt(), world.media);
  world.advance(1);
  model->highlight(QStringLiteral("c4"));  // unchanged: the fade does not restart
  EXPECT_EQ(model->hoverChangedAt(), world.media - 1);
  model->highlight(QStringLiteral("nope"));
  EXPECT_FALSE(model->hovered());
  EXPECT_EQ(model->previousHover(), QStringLiteral("z"));

  model->backgroundChanged("job", "c4", "stopped");
  const auto& background = model->snapshot().machines[0].background;
  EXPECT_EQ(background[0].state, QStringLiteral("running"));
  EXPECT_EQ(background[1].state, QStringLiteral("stopped"));
}

}  // namespace
