// The relay state, connection message, banner and build text the flight home derives from its relay
// client, and the header's numbers from the diagram's snapshot and the call memory.
#include "FlightHomeTestSupport.h"
#include "home/core/FlightRelayStatus.h"

using namespace flight_home_testing;
using Category = FlightTopologyService::ErrorCategory;

namespace {

FlightRelayFacts live() { return ScriptedRelay().state; }

FlightTopologySnapshot machines(std::optional<bool> localOnline, std::optional<bool> otherOnline) {
  FlightTopologySnapshot s;
  FlightTopologyNode local;
  local.local = true;
  local.online = localOnline;
  FlightTopologyNode other;
  other.online = otherOnline;
  s.machines = {local, other};
  return s;
}

}  // namespace

TEST(FlightHomeState, StateAndConnectionMessage) {
  struct Row {
    const char* what;
    std::function<void(FlightRelayFacts&)> relay;
    FlightTopologySnapshot snapshot;
    bool unpaired;
    std::optional<QString> serviceStatus;
    FlightRelayState state;
    std::optional<QString> message;
  };
  const auto none = [](FlightRelayFacts&) {};
  const auto noCredential = [](FlightRelayFacts& r) { r = FlightRelayFacts{}; };
  const auto network = [](bool before) {
    return [before](FlightRelayFacts& r) {
      r.isRetrying = true;
      r.errorCategory = Category::network;
      r.previouslyConnected = before;
      r.eventStreamSucceeded.reset();
    };
  };
  const auto category = [](Category c, bool inactive = false) {
    return [c, inactive](FlightRelayFacts& r) {
      r.errorCategory = c;
      r.isRetrying = c != Category::auth;
      r.accountInactive = inactive;
    };
  };
  const std::vector<Row> rows = {
      {"live, this Mac online", none, machines(true, false), false, {}, FlightRelayState::connected, {}},
      {"live, this Mac offline, another online", none, machines(false, true), false, {}, FlightRelayState::idle, {}},
      {"live, no machine online", none, machines(false, false), false, {}, FlightRelayState::idle,
       QStringLiteral("暂无在线机器，请检查机器连接")},
      {"live, no local machine", none, FlightTopologySnapshot{}, false, {}, FlightRelayState::idle,
       QStringLiteral("暂无在线机器，请检查机器连接")},
      {"stream not yet confirmed", [](FlightRelayFacts& r) { r.eventStreamSucceeded.reset(); }, machines(true, true),
       false, {}, FlightRelayState::idle, QStringLiteral("正在确认实时通讯连接")},
      {"no snapshot yet", [](FlightRelayFacts& r) { r.lastSnapshotSucceeded = false; }, machines(true, true), false, {},
       FlightRelayState::idle, {}},
      {"network after being online", network(true), machines(true, true), false, {}, FlightRelayState::reconnecting,
       QStringLiteral("云端连接已断开，正在等待网络恢复")},
      {"network before any snapshot", network(false), machines(true, true), false, {}, FlightRelayState::idle,
       QStringLiteral("云端连接已断开，正在等待网络恢复")},
      {"401", category(Category::auth), machines(true, true), false, {}, FlightRelayState::connected,
       QStringLiteral("云端身份验证失效，请重新登录或配对")},
      {"403", category(Category::auth, true), machines(true, true), false, {}, FlightRelayState::connected,
       QStringLiteral("账户当前不可用，请前往控制台检查")},
      {"http with status text", category(Category::http), machines(true, true), false, QStringLiteral("云端拓扑暂时不可用"),
       FlightRelayState::connected, QStringLiteral("云端拓扑暂时不可用")},
      {"decode without status text", category(Category::decode), machines(true, true), false, {},
       FlightRelayState::connected, QStringLiteral("云端拓扑暂不可用，请稍后重试")},
      {"no credential, unpaired", noCredential, {}, true, {}, FlightRelayState::idle,
       QStringLiteral("尚未配对，请先使用配对码登录")},
      {"no credential", noCredential, {}, false, {}, FlightRelayState::idle, QStringLiteral("账户或本机连接状态待确认")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FlightRelayFacts facts = live();
    row.relay(facts);
    EXPECT_EQ(flightRelayState(facts, false, row.snapshot), row.state);
    EXPECT_EQ(flightRelayState(facts, true, row.snapshot), FlightRelayState::searching);
    EXPECT_EQ(flightConnectionMessage(facts, row.unpaired, row.serviceStatus, row.snapshot), row.message);
  }
}

TEST(FlightHomeState, BannerAndBuildTexts) {
  struct Banner {
    std::optional<Category> category;
    bool retrying;
    int retryCount;
    std::optional<QString> serviceStatus;
    std::optional<QString> text;
  };
  for (const Banner& row : {
           Banner{Category::network, true, 0, {}, QStringLiteral("网络中断 · 正在重连（第 1 次）· 调用状态待确认")},
           Banner{Category::network, true, 1, QStringLiteral("x"), QStringLiteral("网络中断 · 正在重连（第 1 次）· 调用状态待确认")},
           Banner{Category::network, true, 3, {}, QStringLiteral("网络中断 · 正在重连（第 3 次）· 调用状态待确认")},
           Banner{Category::http, true, 2, QStringLiteral("云端拓扑暂时不可用"), QStringLiteral("云端拓扑暂时不可用")},
           Banner{Category::http, true, 2, {}, {}},
           Banner{Category::auth, false, 0, QStringLiteral("云端身份验证失效"), {}},
           Banner{{}, false, 0, {}, {}},
       }) {
    FlightRelayFacts facts = live();
    facts.errorCategory = row.category;
    facts.isRetrying = row.retrying;
    facts.retryCount = row.retryCount;
    EXPECT_EQ(flightBannerText(facts, row.serviceStatus), row.text) << row.retryCount;
  }

  struct Build {
    bool sandbox, preview;
    std::optional<QString> identifier, version, text;
  };
  for (const Build& row : {
           Build{false, false, QStringLiteral("com.halvix.cli"), QStringLiteral("42"), QStringLiteral("42 · release")},
           Build{false, false, QStringLiteral("com.halvix.cli.dev"), QStringLiteral("dev"), QStringLiteral("dev")},
           Build{true, true, QStringLiteral("com.halvix.cli.dev.sandbox"), QStringLiteral("7"), QStringLiteral("7 · sandbox")},
           Build{false, true, QStringLiteral("com.halvix.cli.dev.preview"), QString(), QStringLiteral("sim")},
           Build{false, false, QStringLiteral("org.other"), {}, {}},
           Build{false, false, {}, QStringLiteral("42"), QStringLiteral("42")},
       }) {
    EXPECT_EQ(flightBuildText(row.version, flightBuildFlavour(row.sandbox, row.preview, row.identifier)), row.text)
        << row.identifier.value_or("-").toStdString();
  }
}

TEST(FlightHomeState, TheViewsAndTheTitleBarHearTheState) {
  HomeWorld world;
  world.home->receiveTopology(parse(homeDocument(world.clock)));
  EXPECT_EQ(world.owner.relayState, FlightRelayState::connected);
  EXPECT_EQ(world.views.feedRelay, FlightRelayState::connected);
  EXPECT_EQ(world.topology->relayState(), FlightRelayState::connected);
  EXPECT_EQ(world.views.status, (FlightStatusBarView::Status{FlightRelayState::connected, std::nullopt, false,
                                                              QStringLiteral("42 · release"),
                                                              QStringLiteral("relay.example"), std::nullopt}));
  EXPECT_EQ(world.views.machineName, "studio-mac");
  EXPECT_EQ(world.views.relayRegion, "relay.example");
}

TEST(FlightHomeState, TheBannerShowsOncePerTextAndGoesWhenTheRelayRecovers) {
  HomeWorld world;
  FlightRelayFacts& relay = world.relay.state;
  relay.errorCategory = Category::network;
  relay.isRetrying = true;
  relay.previouslyConnected = true;
  relay.retryCount = 0;
  world.home->updateRelayState();
  relay.retryCount = 1;
  world.home->updateRelayState();
  relay.retryCount = 3;
  world.home->updateRelayState();
  EXPECT_EQ(world.views.take(), (QStringList{"banner.show(网络中断 · 正在重连（第 1 次）· 调用状态待确认|重试)",
                                             "banner.show(网络中断 · 正在重连（第 3 次）· 调用状态待确认|重试)"}));
  EXPECT_EQ(world.owner.relayState, FlightRelayState::reconnecting);
  world.views.bannerAction();
  EXPECT_EQ(world.relay.asked, QStringList{"retryNow"});

  world.relay.state = ScriptedRelay().state;
  world.home->topologyStreamRecovered();
  world.home->updateRelayState();
  EXPECT_EQ(world.views.take(), QStringList{"banner.dismiss"});
  EXPECT_FALSE(world.home->bannerKey);

  // The retry button of a page that is gone does nothing.
  relay.errorCategory = Category::network;
  world.home->updateRelayState();
  const std::function<void()> action = world.views.bannerAction;
  world.home.reset();
  action();
  EXPECT_EQ(world.relay.asked, QStringList{"retryNow"});
}

TEST(FlightHomeState, HeaderCountsNeedALiveRelay) {
  HomeWorld world;
  QJsonObject document = homeDocument(world.clock);
  document.insert("calls", QJsonArray{snapshotCall(world.clock, "k1", "started", "started", -3, -2)});
  QJsonArray clients = document.value("clients").toArray();
  clients.append(QJsonObject{{"id", "c2"}, {"name", "Client B"}});  // the relay does not say whether it is online
  document.insert("clients", clients);
  world.home->receiveTopology(parse(document));
  EXPECT_EQ(world.views.metrics, (FlightHeaderMetrics{std::nullopt, 1, 1, std::nullopt, std::nullopt}));
  EXPECT_EQ(world.snapshot().inFlightCallCount, 1);

  world.relay.state.eventStreamSucceeded = false;
  world.home->updateMetrics();
  EXPECT_EQ(world.views.metrics, FlightHeaderMetrics{});
  EXPECT_FALSE(world.snapshot().inFlightCallCount);
}

TEST(FlightHomeState, TheAverageCountsCallsThatEndedWithinFiveMinutes) {
  struct Row {
    const char* what;
    QString phase;
    double endedAgo;
    bool counted;
  };
  for (const Row& row : {Row{"ended 299 s ago", "returned", 299, true}, Row{"ended 301 s ago", "returned", 301, false},
                         Row{"ends in the future", "returned", -5, false}, Row{"error", "error", 10, true},
                         Row{"timeout", "timeout", 10, false}}) {
    SCOPED_TRACE(row.what);
    HomeWorld world;
    FlightFeedItem item;
    item.callId = "k1";
    item.phase = row.phase;
    item.tool = "read";
    item.durationMs = 1500;
    world.home->remember(item, world.clock.wall - row.endedAgo, false);
    // A slower call that no longer counts: its end is long past, but it was updated lately.
    item.callId = "k-old";
    item.durationMs = 9000;
    world.home->remember(item, world.clock.wall - 400, false);
    world.home->calls.callUpdatedAt["k-old"] = world.clock.wall;
    world.home->updateMetrics();
    EXPECT_EQ(world.views.metrics->averageMs, row.counted ? std::optional<double>(1500) : std::nullopt);
  }
}

TEST(FlightHomeState, FinishedCallsAreForgottenFiveMinutesAfterTheirLastSighting) {
  HomeWorld world;
  FlightFeedItem item;
  item.callId = "k-done";
  item.phase = "returned";
  item.tool = "read";
  world.home->remember(item, world.clock.wall, true);
  item.callId = "k-busy";
  item.phase = "started";
  world.home->remember(item, world.clock.wall, true);
  world.home->calls.activeCalls.insert("k-busy");
  world.advance(300);
  world.home->updateMetrics();
  EXPECT_TRUE(world.home->calls.callItems.contains("k-done"));
  world.advance(1);
  world.home->updateMetrics();
  EXPECT_FALSE(world.home->calls.callItems.contains("k-done"));
  EXPECT_FALSE(world.home->calls.callEndedAt.contains("k-done"));
  EXPECT_TRUE(world.home->calls.callItems.contains("k-busy")) << "calls in flight stay";
  ASSERT_TRUE(world.views.row("k-done")) << "its feed row stays";
}

TEST(FlightHomeState, TheMinuteCountWaitsForAMinuteOfObservation) {
  HomeWorld world;
  world.home->receiveTopology(parse(homeDocument(world.clock)));
  world.home->topologyStreamRecovered();
  world.advance(1);
  world.event(relayEvent(world.clock, "k1", "received", 0));
  EXPECT_FALSE(world.views.metrics->lastMinute);
  world.advance(58.9);
  world.event(relayEvent(world.clock, "k2", "received", 0));
  EXPECT_FALSE(world.views.metrics->lastMinute);
  world.advance(0.1);
  world.home->updateMetrics();
  EXPECT_EQ(world.views.metrics->lastMinute, 2);
  world.advance(1);
  world.home->updateMetrics();
  EXPECT_EQ(world.views.metrics->lastMinute, 1) << "the first call started more than 60 s ago";
}
