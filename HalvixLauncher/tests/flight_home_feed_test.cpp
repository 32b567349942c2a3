// Feed items and the call memory: items built from events and snapshot calls, and sightings merged so that
// a late or repeated one never rolls a call back.
#include "FlightHomeTestSupport.h"

using namespace flight_home_testing;

namespace {

FlightEvent eventWith(const QJsonObject& payload, std::optional<QString> callId = QStringLiteral("k1")) {
  FlightEvent event;
  event.operation = QStringLiteral("读取");
  event.callId = callId;
  event.conversationId = QStringLiteral("v1");
  event.bindingId = QStringLiteral("b1");
  event.wirePayload = payload;
  return event;
}

FlightFeedItem item(const QString& phase, std::optional<double> durationMs = std::nullopt) {
  FlightFeedItem result;
  result.callId = QStringLiteral("k1");
  result.tool = QStringLiteral("read");
  result.phase = phase;
  result.durationMs = durationMs;
  return result;
}

}  // namespace

TEST(FlightHomeFeed, PayloadDates) {
  struct Row {
    QJsonValue value;
    std::optional<FlightTime> date;
  };
  for (const Row& row : {Row{1772359200500.0, 1772359200.5}, Row{"2026-03-01T10:00:00.250Z", 1772359200.25},
                         Row{"2026-03-01T18:00:00+08:00", 1772359200}, Row{"01/03/2026 10:00:00", {}},
                         Row{true, {}}, Row{QJsonValue(), {}}}) {
    EXPECT_EQ(readPayloadDate(row.value), row.date) << QJsonDocument(QJsonArray{row.value}).toJson().toStdString();
  }
}

TEST(FlightHomeFeed, ItemsFromEvents) {
  EXPECT_FALSE(FlightFeedItem::fromEvent(eventWith({}, std::nullopt)));
  EXPECT_FALSE(FlightFeedItem::fromEvent(eventWith({}, QString())));

  FlightEvent bare = eventWith({{"ts", 1772359200000.0}, {"phase", 3}});
  bare.productName = QStringLiteral("Client A");
  const auto plain = FlightFeedItem::fromEvent(bare);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->ts, 1772359200.0) << "a number is milliseconds";
  EXPECT_EQ(plain->tool, "读取") << "neither tool nor op: the operation";
  EXPECT_EQ(plain->phase, "unknown");
  EXPECT_EQ(plain->clientName, "Client A");

  FlightEvent full = eventWith({{"tool", "observe"}, {"op", "read"}, {"phase", "started"}, {"initiatorName", "Bob"},
                                {"clientId", "c9"}, {"durationMs", 12.5}, {"startedAt", "2026-03-01T10:00:00Z"}});
  full.sourceTime = 5;
  const auto rich = FlightFeedItem::fromEvent(full);
  EXPECT_EQ(rich->ts, 5.0);
  EXPECT_EQ(rich->tool, "observe");
  EXPECT_EQ(rich->clientName, "Bob");
  EXPECT_EQ(rich->clientId, "c9");
  EXPECT_EQ(rich->durationMs, 12.5);
  EXPECT_EQ(rich->startedAt, 1772359200.0);
}

TEST(FlightHomeFeed, StoredEventsFillGapsFromTheSnapshot) {
  HomeWorld world;
  QJsonObject document = homeDocument(world.clock);
  QJsonArray conversations = document.value("conversations").toArray();
  QJsonObject anonymous = conversations.at(0).toObject();
  anonymous.insert("anonymous", true);
  conversations.replace(0, anonymous);
  document.insert("conversations", conversations);
  world.home->receiveTopology(parse(document));

  FlightEvent failed = eventWith({{"phase", "returned"}});
  failed.failed = true;
  failed.sourceTime = world.clock.wall;
  world.home->storeEvent(failed, true);
  const auto row = world.views.row("k1");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->item.phase, "error") << "a failed return";
  EXPECT_EQ(row->item.conversation, "未识别对话");
  EXPECT_EQ(row->item.machineName, "Mac");
  EXPECT_EQ(row->item.project, "proj");
  EXPECT_TRUE(row->animated);
  EXPECT_EQ(world.home->calls.callEndedAt.value("k1"), world.clock.wall);

  FlightEvent timeless = eventWith({{"phase", "started"}}, QStringLiteral("k2"));
  world.home->storeEvent(timeless, true);
  EXPECT_FALSE(world.views.row("k2"));
  EXPECT_FALSE(world.home->calls.callItems.contains("k2"));
}

TEST(FlightHomeFeed, LateSightingsNeverRollACallBack) {
  HomeWorld world;
  const double t = world.clock.wall;
  world.home->remember(item("started"), t, true);
  world.home->remember(item("acked"), t - 1, true);
  EXPECT_EQ(world.views.row("k1")->item.phase, "started") << "an older sighting is ignored";
  world.home->remember(item("returned", -5), t, true);
  EXPECT_EQ(world.views.row("k1")->item.phase, "returned") << "one at the same time is applied";
  EXPECT_FALSE(world.views.row("k1")->item.durationMs) << "a negative duration is dropped, no start to compute from";

  // The first phase arrives last: it dates the start and the duration, and the row changes quietly.
  world.home->remember(item("received"), t - 2, true);
  const auto late = world.views.row("k1");
  EXPECT_EQ(late->item.startedAt, t - 2);
  EXPECT_EQ(late->item.durationMs, 2000);
  EXPECT_FALSE(late->animated);
  EXPECT_EQ(world.home->calls.callUpdatedAt.value("k1"), t) << "a late sighting does not move the update time";
}

TEST(FlightHomeFeed, AFinalSightingComputesTheDurationFromTheStart) {
  HomeWorld world;
  const double t = world.clock.wall;
  FlightFeedItem received = item("received");
  received.startedAt = t;
  world.home->remember(received, t, true);
  world.home->remember(item("returned", -5), t + 2, true);
  EXPECT_EQ(world.views.row("k1")->item.durationMs, 2000);
  world.home->remember(item("error"), t + 3, true);
  EXPECT_EQ(world.home->calls.callEndedAt.value("k1"), t + 2) << "the end is set once";
}

TEST(FlightHomeFeed, SnapshotCallsBecomeRowsAndSetTheCallsInFlight) {
  HomeWorld world;
  const double t = world.clock.wall;
  world.home->remember(item("started"), t - 10, true);  // was in flight, last seen before the snapshot
  world.home->calls.activeCalls = {"k1", "k-late"};
  world.home->remember([] { auto i = item("started"); i.callId = "k-late"; return i; }(), t + 1, true);

  QJsonObject document = homeDocument(world.clock);
  QJsonObject listed = snapshotCall(world.clock, "k-s", "started", "started", -4, -3);
  listed.insert("tool", "observe");
  QJsonObject stale = snapshotCall(world.clock, "k-late", "received", "received", -4, -4);
  document.insert("calls", QJsonArray{listed, stale});
  world.home->receiveTopology(parse(document));

  EXPECT_EQ(world.home->calls.activeCalls, (QSet<QString>{"k-s", "k-late"}))
      << "k1 ended unseen; k-late was updated after the snapshot was generated";
  EXPECT_TRUE(world.home->calls.callsKnown);
  const auto row = world.views.row("k-s");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->item.tool, "observe");
  EXPECT_EQ(row->item.ts, t - 4);
  EXPECT_EQ(row->item.startedAt, t - 4);
  EXPECT_EQ(row->item.clientName, "Client A");
  EXPECT_EQ(row->item.clientId, "c1");
  EXPECT_EQ(row->item.machineName, "Mac");
  EXPECT_EQ(row->item.machineId, "m-self");
  EXPECT_EQ(row->item.project, "proj");
  EXPECT_FALSE(row->item.conversation);
  EXPECT_FALSE(row->animated);
  EXPECT_EQ(world.views.row("k-late")->item.phase, "started") << "the snapshot's older sighting changes nothing";
}
