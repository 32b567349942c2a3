// The flight home end to end: the real relay client that the page creates, with its QNetworkAccessManager,
// against the fake relay on 127.0.0.1; the test steps the clock and calls refresh() as the page's
// one-second timer would, and reads what reached the recording views, owner and history page.
#include "FlightHomeTestSupport.h"

using namespace flight_home_testing;
using namespace testing_support;

namespace {

const QString kTopology = QStringLiteral("/api/desktop/topology");
const QString kEvents = QStringLiteral("/api/desktop/events");

QJsonObject document(const QString& generatedAt, const QJsonArray& calls = {}) {
  QJsonObject result = homeDocument(SteppedClock{});
  result.insert("generatedAt", generatedAt);
  result.insert("calls", calls);
  return result;
}

QJsonObject wireEvent(const QString& id, const QString& callId, const QString& phase, const QString& ts,
                      const QJsonObject& extra = {}) {
  QJsonObject event{{"id", id},          {"callId", callId}, {"conversationId", "v1"}, {"bindingId", "b1"},
                    {"linkId", "l1"},    {"ts", ts},         {"phase", phase},         {"op", "read"},
                    {"clientId", "c1"},  {"machineId", "m-self"},
                    {"tool", "observe"}};
  for (auto it = extra.begin(); it != extra.end(); ++it) event.insert(it.key(), it.value());
  return event;
}

QJsonObject page(const QString& cursor, const QJsonArray& events, int holdMs = 0) {
  QJsonObject answer = answerJson(QJsonObject{{"cursor", cursor}, {"events", events}});
  if (holdMs > 0) answer.insert("hold_ms", holdMs);
  return answer;
}

class FlightHomeRelay : public ::testing::Test {
 protected:
  FlightHomeRelay() {
    // The page's own relay client: no stand-in.
    FlightHome::Environment env;
    env.clock = &world.clock;
    env.scheduler = &world.scheduler;
    env.hostName = [] { return QStringLiteral("studio-mac"); };
    env.reduceMotion = [] { return false; };
    env.bundleVersion = [] { return std::optional<QString>(QStringLiteral("42")); };
    env.bundleIdentifier = [] { return std::optional<QString>(QStringLiteral("com.halvix.cli")); };
    FlightHomeViews views{&world.views, &world.views, &world.views, &world.views, {}};
    world.home = std::make_unique<FlightHome>(*world.topology, views, env);
    world.home->setOwner(&world.owner);
  }

  void pointAt(const FakeRelay& relay) { files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/x").arg(relay.port())); }

  // One relay step, then the event loop until `done` holds.
  bool step(const std::function<bool()>& done) {
    world.home->topologyService().refresh();
    return runUntil(done);
  }

  CredentialFiles files;
  HomeWorld world;
};

}  // namespace

TEST_F(FlightHomeRelay, ASnapshotAndTwoEventPagesBecomeRowsMetricsAndState) {
  FakeRelay relay(QJsonObject{
      {"now", "2026-03-01T10:00:00.000Z"},
      {"routes",
       QJsonArray{route(kTopology, {answerJson(document(
                                        "$now", {snapshotCall(SteppedClock{}, "k-s", "started", "started", -3, -2)}))}),
                  route(kEvents, {page("c1", {wireEvent("e1", "k1", "received", "$now+1s"),
                                              wireEvent("e2", "k1", "started", "$now+1500ms")}),
                                  page("c2", {wireEvent("e3", "k1", "returned", "$now+2s",
                                                        {{"ok", true}, {"durationMs", 1000}}),
                                              wireEvent("e4", "k2", "started", "$now+2s", {{"conversationId", "v-new"}})}),
                                  page("c3", {}, 150)})}}});
  pointAt(relay);

  ASSERT_TRUE(step([&] { return world.views.row("k-s").has_value(); }));
  EXPECT_EQ(world.owner.take(), (QStringList{"clearTopologyContext", "clearTopologyContext", "switchHistory(-)",
                                             "updateTopology"}));
  EXPECT_EQ(world.views.row("k-s")->item.tool, "read");

  world.clock.advance(1.5);
  ASSERT_TRUE(step([&] { return world.views.row("k1") && world.views.row("k1")->item.phase == "started"; }));
  EXPECT_TRUE(world.views.row("k1")->animated);
  EXPECT_EQ(world.home->observedFrom, world.clock.wall);

  world.clock.advance(1);
  ASSERT_TRUE(step([&] { return world.views.row("k2").has_value(); }));
  const auto finished = world.views.row("k1");
  EXPECT_EQ(finished->item.phase, "returned");
  EXPECT_EQ(finished->item.durationMs, 1000);
  EXPECT_EQ(finished->item.startedAt, world.clock.wall - 1.5);
  EXPECT_EQ(world.views.metrics, (FlightHeaderMetrics{1, 1, 2, std::nullopt, 1000.0}));
  EXPECT_EQ(world.owner.relayState, FlightRelayState::connected);
  EXPECT_EQ(world.views.feedRelay, FlightRelayState::connected);
  EXPECT_EQ(world.views.connectionMessage, std::nullopt);
  EXPECT_EQ(world.views.status->build, "42 · release");
  EXPECT_EQ(world.views.status->region, "127.0.0.1");

  // The event of an unknown conversation asked for a snapshot: the next step fetches it.
  EXPECT_EQ(relay.requests(kTopology).size(), 1u);
  ASSERT_TRUE(step([&] { return relay.requests(kTopology).size() == 2; }));
  ASSERT_TRUE(runUntil([&] { return world.owner.log.contains("updateTopology"); }));
}

TEST_F(FlightHomeRelay, AnExpiredCursorStoresItsReplaysQuietly) {
  FakeRelay relay(QJsonObject{
      {"now", "2026-03-01T10:00:00.000Z"},
      {"routes",
       QJsonArray{route(kTopology, {answerJson(document("$now-5s")), answerJson(document("$now"))}),
                  route(kEvents, {page("c1", {}), answerStatus(410),
                                  page("d1", {wireEvent("r0", "k-old", "started", "$now-1s"),
                                              wireEvent("r2", "k-new", "started", "$now+1ms")}),
                                  page("d2", {}), page("d3", {}, 150)})}}});
  pointAt(relay);
  ASSERT_TRUE(step([&] { return world.owner.log.contains("updateTopology"); }));
  ASSERT_TRUE(step([&] { return world.home->observedFrom.has_value(); }));
  ASSERT_TRUE(step([&] { return relay.requests(kEvents).size() == 2 && !world.home->observedFrom; }));
  ASSERT_TRUE(step([&] { return world.owner.log.count("updateTopology") == 2; }));
  ASSERT_TRUE(step([&] { return world.views.row("k-new").has_value(); }));

  EXPECT_FALSE(world.views.row("k-old")->animated) << "a replay the recovery snapshot already holds";
  EXPECT_TRUE(world.views.row("k-new")->animated);
  EXPECT_FALSE(world.topology->liveCallPhases().contains("k-old"));
  EXPECT_TRUE(world.topology->liveCallPhases().contains("k-new"));
}

TEST_F(FlightHomeRelay, AnInactiveAccountReachesThePairingAccountAndABackupStaysOpen) {
  FakeRelay relay(QJsonObject{{"routes", QJsonArray{route(kTopology, {answerStatus(403)})}}});
  pointAt(relay);
  world.owner.backup = QStringLiteral("/backups/earlier.json");
  int signIns = 0;
  world.home->onRequireSignIn = [&] { ++signIns; };
  ASSERT_TRUE(step([&] { return world.owner.log.contains("refreshPairingAccount"); }));
  EXPECT_EQ(world.owner.take(), (QStringList{"clearTopologyContext", "clearTopologyContext", "clearTopologyContext",
                                             "clearSidebarAccount", "refreshPairingAccount"}));
  EXPECT_EQ(signIns, 0);
  world.home->updateRelayState();
  EXPECT_EQ(world.views.connectionMessage, QStringLiteral("账户当前不可用，请前往控制台检查"));
  EXPECT_TRUE(world.views.log.filter("banner.show").isEmpty()) << "authentication failures are not retried";
}
