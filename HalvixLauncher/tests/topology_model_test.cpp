// The diagram model's cards and statistics: names and order, selection after a snapshot change, recent
// writes, online time, observed calls, the drawer's content and the placeholder for this Mac.
#include <gtest/gtest.h>

#include <QJsonArray>

#include <ctime>

#include "TopologyTestSupport.h"
#include "kit/core/FlightTheme.h"
#include "topology/core/FlightDrawerStatus.h"
#include "topology/core/StarNodes.h"

namespace {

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

FlightTopologySnapshot twoColumns()
{
  FlightTopologySnapshot s;
  s.clientsKnown = true;
  s.clients = {makeClient("a", "Alpha"), makeClient("b", "Beta"), makeClient("c", "Gamma")};
  s.machines = {makeMachine("m1", "Studio", true), makeMachine("m2", "Build box"), makeMachine("m3", "Laptop")};
  s.conversations = {makeConversation("conv-a", "a"), makeConversation("conv-b", "b")};
  s.bindings = {makeBinding("bind-1", "m1", "site"), makeBinding("bind-2", "m2", "api")};
  return s;
}

TEST(TopologyModel, ClientNamesRowsAndCounts)
{
  TopologyWorld world;  // 2023-11-14 22:13:20 UTC
  FlightTopologySnapshot s;
  s.clientsKnown = true;
  s.clients = {makeClient("x-a1b2", "Alpha"), makeClient("y-c3d4", "alpha"), makeClient("z", "Unique"),
               makeClient("blank", " \n")};
  s.clients[1].label = QStringLiteral("  alpha  ");  // trimmed before comparing
  s.clients[2].fullName = QStringLiteral("Unique Full");
  s.clients[2].label = QStringLiteral("lab");
  FlightConversation today = makeConversation("c1", "x-a1b2");
  today.startedAt = world.wall - 3600;
  today.inflightCount = 2;
  today.lastPhase = QStringLiteral("started");
  FlightConversation earlier = makeConversation("c2", "x-a1b2");
  earlier.startedAt = world.wall - 3 * 86400;
  earlier.inflightCount = 1;
  FlightConversation anonymous = makeConversation("c3", "x-a1b2");
  anonymous.anonymous = true;
  anonymous.startedAt = world.wall;
  s.conversations = {today, earlier, anonymous, makeConversation("c4", "z")};
  FlightBinding shell = makeBinding("b-shell", "m", "terminal");
  shell.kind = QStringLiteral("shell");
  shell.inflightCount = 4;
  shell.lastPhase = QStringLiteral("started");
  s.machines = {makeMachine("m", "Studio", true)};
  s.machines[0].status = QStringLiteral("待命");
  s.bindings = {makeBinding("b-site", "m", "site"), shell};

  auto model = world.model();
  model->setSnapshot(s);
  const std::vector<StarNode> nodes = model->nodes();
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_EQ(nodes[0].name, QStringLiteral("Alpha · a1b2"));
  EXPECT_EQ(nodes[1].name, QStringLiteral("alpha · c3d4"));
  EXPECT_EQ(nodes[2].name, QStringLiteral("lab"));  // label before full name
  EXPECT_EQ(nodes[2].subtitle, QStringLiteral("lab"));
  EXPECT_EQ(nodes[3].name, QStringLiteral("AI 客户端"));
  EXPECT_EQ(nodes[0].children,
            (QStringList{"对话 · 21:13", "对话 · 11 月 11 日", "未识别对话"}));
  EXPECT_EQ(nodes[0].childIDs, (QStringList{"c1", "c2", "c3"}));
  EXPECT_EQ(nodes[0].inflight, 3);
  EXPECT_EQ(nodes[0].running, 1);
  EXPECT_EQ(nodes[2].children, QStringList{"对话"});
  EXPECT_TRUE(nodes[2].standby);  // online, one idle conversation

  const StarNode& mac = nodes[4];
  EXPECT_FALSE(mac.left);
  EXPECT_EQ(mac.subtitle, QStringLiteral("这台 Mac"));
  EXPECT_TRUE(mac.standby);
  EXPECT_EQ(mac.children, QStringList{"site"});  // folders only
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
  world.settings->setValue("home.topology.leftOrder", QStringList{"c", "a"});
  world.settings->setValue("home.topology.rightOrder", QStringList{"m3"});
  auto model = world.model();
  model->setSnapshot(twoColumns());
  EXPECT_EQ(ids(model->nodes()), (QStringList{"c", "a", "b", "m3", "m1", "m2"}));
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
  model->setSnapshot(twoColumns());

  model->selected = model->nodes()[0];  // client a
  model->focusedLeft = "a";
  model->focusedRight = "m2";
  model->refreshDrawer();
  model->drawer().hidden = false;

  FlightTopologySnapshot without = twoColumns();
  without.clients.erase(without.clients.begin());
  model->setSnapshot(without);
  EXPECT_FALSE(model->focusedLeft);  // its node is gone
  ASSERT_TRUE(model->selected);
  EXPECT_EQ(model->selected->id, QStringLiteral("m2"));
  EXPECT_TRUE(model->drawer().hidden);
  EXPECT_EQ(reports, QStringList{"machine/m2/Build box"});
  EXPECT_EQ(model->drawer().content->id, QStringLiteral("m2"));

  without.machines.erase(without.machines.begin() + 1);
  model->setSnapshot(without);
  EXPECT_FALSE(model->selected);
  EXPECT_EQ(reports, (QStringList{"machine/m2/Build box", "clear"}));
}

TEST(TopologyModel, RecentWritesCountOncePerCallForEightSeconds)
{
  TopologyWorld world;
  auto model = world.model();
  model->recordCompletedWrite("bind-1", "old", world.wall - 9);
  model->recordCompletedWrite("bind-1", "future", world.wall + 1);
  model->recordCompletedWrite("bind-1", "w1", world.wall - 1);
  model->recordCompletedWrite("bind-1", "w1", world.wall);  // the same call again
  model->recordCompletedWrite("bind-1", "w2", world.wall);
  EXPECT_EQ(model->recentWriteCount("bind-1"), 2);
  EXPECT_EQ(model->recentWriteCount("bind-2"), 0);
  world.advance(7.5);
  EXPECT_EQ(model->recentWriteCount("bind-1"), 1);  // w1 is 8.5 s old
  world.advance(1);
  EXPECT_EQ(model->recentWriteCount("bind-1"), 0);
}

TEST(TopologyModel, OnlineTimeRunsOnlyWhileTheRelayIsConnected)
{
  TopologyWorld world;
  auto model = world.model();
  FlightTopologySnapshot s = twoColumns();
  s.clients[1].online = false;
  model->setSnapshot(s);
  EXPECT_FALSE(model->observedOnline("account:a"));  // never seen online yet

  model->setRelayState(FlightRelayState::connected);
  world.advance(10);
  EXPECT_EQ(model->observedOnline("account:a"), 10.0);
  EXPECT_FALSE(model->observedOnline("account:b"));

  model->setRelayState(FlightRelayState::reconnecting);  // closes the open stretches
  world.advance(20);
  EXPECT_EQ(model->observedOnline("account:a"), 10.0);
  EXPECT_EQ(model->observedOnline("machine:m1"), 10.0);

  model->setRelayState(FlightRelayState::connected);
  world.advance(5);
  s.clients[0].online = false;
  model->setSnapshot(s);  // a goes offline: its stretch ends at this change
  world.advance(5);
  EXPECT_EQ(model->observedOnline("account:a"), 15.0);
  EXPECT_EQ(model->observedOnline("machine:m1"), 20.0);
}

TEST(TopologyModel, ObservedCallsAndActiveCalls)
{
  TopologyWorld world;
  auto model = world.model();
  FlightTopologySnapshot s = twoColumns();
  const auto call = [&](const char* id, FlightTime receivedAt, const char* phase, const char* conversation = "conv-a",
                        const char* binding = "bind-1") {
    FlightCall c;
    c.id = id;
    c.conversationId = conversation;
    c.bindingId = binding;
    c.phase = phase;
    c.receivedAt = receivedAt;
    return c;
  };
  s.calls = {call("before", world.wall - 1, "started"), call("one", world.wall, "started"),
             call("two", world.wall + 1, "returned"), call("orphan", world.wall, "started", "conv-x")};
  s.wirePayload.insert("calls", QJsonArray());
  s.generatedAt = world.wall;
  model->setSnapshot(s);
  model->setSnapshot(s);  // the same calls again count once
  EXPECT_EQ(model->observedCallCount("account:a"), 2);
  EXPECT_EQ(model->observedCallCount("machine:m1"), 2);
  EXPECT_EQ(model->observedCallCount("account:b"), 0);

  // Live phases replace the snapshot's; unknown words count as in flight.
  EXPECT_EQ(model->activeCallCount(), 3);  // before, one, orphan
  model->receive("", "", "other", "returned", std::nullopt, "unknown", "one", std::nullopt, world.wall + 2);
  model->receive("", "", "other", "mystery", std::nullopt, "unknown", "three", std::nullopt, world.wall + 2);
  EXPECT_EQ(model->activeCallCount(), 3);  // before, orphan, three
  // A snapshot with "calls" drops live phases it already covers.
  s.generatedAt = world.wall + 3;
  model->setSnapshot(s);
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
  model->setSnapshot(twoColumns());
  model->setRelayState(FlightRelayState::connected);

  model->selected = model->nodes()[3];  // m1
  model->refreshDrawer();
  model->drawer().childScroll = 40;
  world.advance(3);
  model->refreshDrawer();
  const FlightNodeDrawerContent& content = *model->drawer().content;
  EXPECT_EQ(content.kind, QStringLiteral("机器"));
  EXPECT_EQ(content.name, QStringLiteral("Studio"));
  EXPECT_EQ(content.subtitle, QStringLiteral("这台 Mac"));
  EXPECT_EQ(content.status, QStringLiteral("在线"));
  EXPECT_EQ(content.children, QStringList{"site"});
  EXPECT_EQ(content.onlineSeconds, 3.0);
  EXPECT_EQ(model->drawer().childScroll, 40);  // same node: the list keeps its place
  EXPECT_EQ(model->drawerAccessibilityLabel(), QStringLiteral("机器，Studio，在线"));

  model->selected = model->nodes()[0];
  model->refreshDrawer();
  EXPECT_EQ(model->drawer().content->kind, QStringLiteral("AI 客户端"));
  EXPECT_EQ(model->drawer().childScroll, 0);  // another node starts at the top
  EXPECT_GE(drawerChanges, 3);

  QStringList reports;
  model->onSelect = [&](const QString& kind, const QString& id, const QString&) { reports << kind + "/" + id; };
  model->onDisconnectNode = [&](const QString& kind, const QString& id) { reports << "cut " + kind + "/" + id; };
  model->drawerViewPressed();
  model->drawerDisconnectPressed();
  model->drawer().hidden = false;
  model->drawerClosePressed();
  EXPECT_EQ(reports, (QStringList{"account/a", "cut account/a"}));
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
  EXPECT_TRUE(model->snapshot().clients.empty());
  EXPECT_FALSE(model->snapshot().clientsKnown);
  EXPECT_EQ(model->nodes()[0].subtitle, QStringLiteral("这台 Mac"));

  const FlightTopologySnapshot relay = twoColumns();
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
  FlightTopologySnapshot s = twoColumns();
  s.machines[0].background = {{"job", "conv-a", "server", world.wall, "running"},
                              {"job", "conv-b", "server", world.wall, "running"}};
  model->setSnapshot(s);

  model->highlight(QStringLiteral("conv-b"));
  EXPECT_EQ(model->hovered(), QStringLiteral("b"));
  EXPECT_EQ(model->hoverChangedAt(), world.media);
  world.advance(1);
  model->highlight(QStringLiteral("conv-b"));  // unchanged: the fade does not restart
  EXPECT_EQ(model->hoverChangedAt(), world.media - 1);
  model->highlight(QStringLiteral("nope"));
  EXPECT_FALSE(model->hovered());
  EXPECT_EQ(model->previousHover(), QStringLiteral("b"));

  model->backgroundChanged("job", "conv-b", "stopped");
  EXPECT_EQ(model->snapshot().machines[0].background[0].state, QStringLiteral("running"));
  EXPECT_EQ(model->snapshot().machines[0].background[1].state, QStringLiteral("stopped"));
}

}  // namespace
