// The flight home's intake of relay call events: the row's texts, the trackers and the snapshot patch,
// failure evidence and background programs, early snapshots, settling, and what the diagram animates.
#include <QDateTime>

#include <ctime>

#include "FlightHomeTestSupport.h"
#include "home/core/FlightEventTexts.h"
#include "relay/core/JsonMembers.h"

using namespace flight_home_testing;

namespace {

// Event and conversation times are shown in local time: pin the zone so the expected texts hold anywhere.
const bool utc = [] {
  qputenv("TZ", "UTC");
  tzset();
  return true;
}();

// A world holding the home snapshot, generated one second ago.
struct EventWorld : HomeWorld {
  explicit EventWorld(const std::function<void(QJsonObject&)>& edit = {}) {
    QJsonObject document = homeDocument(clock);
    document.insert("generatedAt", relayTime(clock, -1));
    QJsonArray conversations = document.value("conversations").toArray();
    QJsonObject conversation = conversations.at(0).toObject();
    conversation.insert("startedAt", "2026-03-01T09:41:00Z");
    conversations.replace(0, conversation);
    document.insert("conversations", conversations);
    if (edit) edit(document);
    home->receiveTopology(parse(document));
    relay.asked.clear();
    views.upserts.clear();
  }
  // Whether the diagram took the event's call (or the closing pulse's event id) as a live phase.
  std::optional<QString> diagramPhase(const QString& id) const {
    const auto found = topology->liveCallPhases().constFind(id);
    if (found == topology->liveCallPhases().cend()) return std::nullopt;
    return found->phase;
  }
};

}  // namespace

TEST(FlightHomeEvents, RowTexts) {
  struct Row {
    const char* what;
    QJsonObject extra;
    QString phase;
    QString result;
    bool failed;
  };
  const std::vector<Row> rows = {
      {"failed return without a place", {{"ok", false}}, "returned", "× 失败 · 位置未知", true},
      {"successful return", {{"ok", true}}, "returned", "成功", false},
      {"return without ok", {}, "returned", "已返回", false},
      {"error in a folder", {{"failedAt", "folder"}}, "error", "× 失败 · 文件夹", true},
      {"error at the relay", {{"failedAt", "relay"}}, "error", "× 失败 · 中转", true},
      {"error on the machine", {{"failedAt", "machine"}}, "error", "× 失败 · 机器", true},
      {"error, place not a string", {{"failedAt", 3}}, "error", "× 失败 · 位置未知", true},
      {"started with a duration", {{"durationMs", 1234.9}}, "started", "执行中 · 1234ms", false},
      {"timeout", {}, "timeout", "超时", false},
      {"a phase outside the nine", {}, "paused", "状态未知", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(flightResultText(row.phase, relay_json::boolean(row.extra, "ok"), row.extra.value("failedAt")) +
                  flightDurationText(row.extra.value("durationMs")),
              row.result);
    EXPECT_EQ(flightEventFailed(row.phase, relay_json::boolean(row.extra, "ok")), row.failed);
  }
  EXPECT_EQ(QStringList({flightOperationText("read"), flightOperationText("write"), flightOperationText("control"),
                         flightOperationText("exec"), flightOperationText("search")}),
            QStringList({"读取", "写入", "控制", "执行", "其他"}));
}

TEST(FlightHomeEvents, AFailedReturnIsARowAndMovesTheTrackersAsReturned) {
  EventWorld world;
  world.event(relayEvent(world.clock, "k1", "started", 0));
  world.event(relayEvent(world.clock, "k1", "returned", 0.5, {{"ok", false}, {"durationMs", 1234.9}}));
  const auto row = world.views.row("k1");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->item.phase, "error") << "a failed return counts as an error in the feed";
  EXPECT_EQ(world.home->phaseTracker.call("v1", "k1")->phase, "returned");
  EXPECT_EQ(world.home->linkPhaseTracker.call("l1", "k1")->phase, "returned");
  EXPECT_EQ(world.conversation().lastPhase, "returned");
  EXPECT_EQ(world.conversation().state, "idle");
  EXPECT_EQ(world.conversation().lastReturnedAt, world.clock.wall + 0.5);
  EXPECT_EQ(world.link().lastPhase, "returned");
  EXPECT_FALSE(world.home->calls.activeCalls.contains("k1"));
  EXPECT_TRUE(world.relay.asked.isEmpty()) << "every reference is known";
}

TEST(FlightHomeEvents, RowRouteAndPlace) {
  EventWorld world;
  const QJsonObject event = relayEvent(world.clock, "k1", "started", 0, {{"machineId", "m-said"}});
  const FlightEvent known = flightEventRow(event, world.clock.wall, FlightEventPlace::find(world.snapshot(), "v1", "b1"));
  EXPECT_EQ(known.time, "10:00:00");
  EXPECT_EQ(known.route, "alice · 对话 · 09:41");
  EXPECT_EQ(known.operation, "读取");
  EXPECT_EQ(known.path, "proj @ Mac");
  EXPECT_EQ(known.fullRoute, "Client A · alice · 对话 · 09:41 · proj @ Mac");
  EXPECT_EQ(known.lane, 2);
  EXPECT_EQ(known.machineId, "m-self");
  EXPECT_EQ(known.clientId, "c1");
  EXPECT_EQ(known.trust, "verified");
  EXPECT_EQ(known.productName, "Client A");
  EXPECT_EQ(known.sourceTime, world.clock.wall);

  const FlightEvent unknown =
      flightEventRow(event, world.clock.wall, FlightEventPlace::find(world.snapshot(), "v-new", "b-new"));
  EXPECT_EQ(unknown.route, "对话");
  EXPECT_EQ(unknown.path, "机器");
  EXPECT_EQ(unknown.fullRoute, "对话 · 机器");
  EXPECT_FALSE(unknown.lane);
  EXPECT_FALSE(unknown.clientId);
  EXPECT_EQ(unknown.machineId, "m-said") << "the event's own machine id without a binding";
}

TEST(FlightHomeEvents, UnknownReferencesStillGiveARowAndAskForASnapshot) {
  struct Row {
    const char* what;
    QJsonObject members;
    QString linkKey;
  };
  for (const Row& row : {Row{"unknown conversation", {{"conversationId", "v-new"}}, "v-new:b1"},
                         Row{"known pair without a link", {{"bindingId", "b-shell"}}, "v1:b-shell"}}) {
    SCOPED_TRACE(row.what);
    EventWorld world([](QJsonObject& document) {
      QJsonArray bindings = document.value("bindings").toArray();
      bindings.append(QJsonObject{{"id", "b-shell"}, {"machineId", "m-self"}, {"kind", "shell"}, {"label", "term"},
                                  {"state", "idle"}});
      document.insert("bindings", bindings);
    });
    const std::vector<FlightLink> linksBefore = world.snapshot().links;
    world.event(relayEvent(world.clock, "k1", "returned", 0, row.members));
    EXPECT_TRUE(world.views.row("k1"));
    EXPECT_EQ(world.relay.asked, QStringList{"requestEarlySnapshot"});
    EXPECT_TRUE(world.home->linkPhaseTracker.call(row.linkKey, "k1"));
    EXPECT_EQ(world.snapshot().links, linksBefore) << "no link is patched";
    EXPECT_EQ(world.diagramPhase("k1"), "returned");
  }
}

TEST(FlightHomeEvents, AnEventNoLaterThanTheSnapshotIsOnlyStored) {
  EventWorld world;
  world.event(relayEvent(world.clock, "k1", "started", -1));  // exactly at generatedAt
  EXPECT_TRUE(world.views.row("k1"));
  EXPECT_FALSE(world.home->phaseTracker.call("v1", "k1"));
  EXPECT_FALSE(world.conversation().lastPhase);
  EXPECT_FALSE(world.home->calls.activeCalls.contains("k1"));
  EXPECT_EQ(world.relay.asked, QStringList{"requestEarlySnapshot"});
}

TEST(FlightHomeEvents, ReplaysAreStoredQuietlyAndNeverAnimated) {
  EventWorld world;
  world.event(relayEvent(world.clock, "k1", "started", 0), true);
  ASSERT_TRUE(world.views.row("k1"));
  EXPECT_FALSE(world.views.row("k1")->animated);
  EXPECT_EQ(world.conversation().lastPhase, "started") << "the trackers still move";
  EXPECT_FALSE(world.diagramPhase("k1"));
  // A replay the intake cannot place gets no closing pulse either.
  QJsonObject unplaced = relayEvent(world.clock, "k2", "started", 0);
  unplaced.remove("op");
  world.event(unplaced, true);
  EXPECT_FALSE(world.diagramPhase(unplaced.value("id").toString()));
}

TEST(FlightHomeEvents, DroppedEventsOnlyPulseTheDiagramWhenRecent) {
  struct Row {
    const char* what;
    std::function<void(QJsonObject&)> edit;
    bool pulse;
  };
  for (const Row& row : {Row{"missing phase", [](QJsonObject& e) { e.remove("phase"); }, true},
                         Row{"call id not a string", [](QJsonObject& e) { e.insert("callId", 7); }, true},
                         Row{"unreadable ts", [](QJsonObject& e) { e.insert("ts", "2026-03-01 10:00:00"); }, false},
                         Row{"missing phase, 5 s old",
                             [](QJsonObject& e) {
                               e.remove("phase");
                               e.insert("ts", relayTime(SteppedClock{}, -5));
                             },
                             false}}) {
    SCOPED_TRACE(row.what);
    EventWorld world;
    QJsonObject event = relayEvent(world.clock, "k1", "started", 0);
    row.edit(event);
    world.event(event);
    EXPECT_TRUE(world.views.upserts.empty());
    EXPECT_FALSE(world.home->phaseTracker.call("v1", "k1"));
    EXPECT_EQ(world.diagramPhase(event.value("id").toString()),
              row.pulse ? std::optional<QString>(QString()) : std::nullopt);
  }
}

TEST(FlightHomeEvents, DeliveredWithoutSupportIsOnlyARow) {
  EventWorld world;
  world.event(relayEvent(world.clock, "k1", "started", 0));
  world.event(relayEvent(world.clock, "k1", "delivered", 0.5));
  EXPECT_EQ(world.views.row("k1")->item.phase, "delivered");
  EXPECT_EQ(world.conversation().lastPhase, "started") << "the tracker refuses it";
  EXPECT_TRUE(world.relay.asked.isEmpty()) << "delivered is one of the nine phases";
  // A phase outside the nine asks for a snapshot; so does a background member.
  world.event(relayEvent(world.clock, "k1", "paused", 0.6));
  world.event(relayEvent(world.clock, "k1", "acked", 0.7, {{"background", QJsonObject{{"id", 3}}}}));
  EXPECT_EQ(world.relay.asked, (QStringList{"requestEarlySnapshot", "requestEarlySnapshot"}));
}

TEST(FlightHomeEvents, OldEventsAreNotAnimatedButRecentFolderWritesCount) {
  struct Row {
    const char* what;
    double age;
    QJsonObject extra;
    std::optional<QString> animated;
    int writes;
  };
  const QJsonObject folderWrite{{"op", "write"}, {"reactionTarget", "folder"}, {"ok", true}};
  for (const Row& row : {Row{"4.9 s old write", 4.9, folderWrite, QStringLiteral("returned"), 1},
                         Row{"6 s old write", 6, folderWrite, std::nullopt, 1},
                         Row{"9 s old write", 9, folderWrite, std::nullopt, 0},
                         Row{"6 s old read", 6, {{"reactionTarget", "folder"}, {"ok", true}}, std::nullopt, 0},
                         Row{"5 s in the future", -5, {}, std::nullopt, 0}}) {
    SCOPED_TRACE(row.what);
    EventWorld world;
    world.advance(10);  // every event below is newer than the snapshot
    world.event(relayEvent(world.clock, "k1", "returned", -row.age, row.extra));
    EXPECT_EQ(world.diagramPhase("k1"), row.animated);
    EXPECT_EQ(world.topology->recentWriteCount("b1"), row.writes);
    EXPECT_EQ(world.views.row("k1")->animated, true);
  }
}

TEST(FlightHomeEvents, FinishedConversationsAndLinksSettle) {
  struct Row {
    QString phase;
    QJsonObject extra;
    double settle;  // of the conversation
    bool linkExpires;
  };
  for (const Row& row : {Row{"returned", {{"ok", true}}, 3, true}, Row{"error", {{"failedAt", "machine"}}, 8, true},
                         Row{"delivered", {}, 60, false}}) {
    SCOPED_TRACE(row.phase.toStdString());
    EventWorld world([](QJsonObject& document) {
      document.insert("phaseSupport", QJsonObject{{"delivered", true}});
    });
    world.event(relayEvent(world.clock, "k1", "started", 0));
    world.event(relayEvent(world.clock, "k1", row.phase, 0, row.extra));
    EXPECT_EQ(world.conversation().state, row.phase == "delivered" ? "awaiting-model" : "idle");
    EXPECT_EQ(world.snapshot().bindings.at(0).lastPhase, row.phase);
    std::vector<double> expected = {row.settle};
    if (row.linkExpires) expected.push_back(8);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(world.scheduler.delays(), expected);
    world.advance(row.settle);
    EXPECT_FALSE(world.conversation().lastPhase);
    EXPECT_FALSE(world.conversation().previousPhase);
    EXPECT_EQ(world.conversation().state, "idle");
    if (row.linkExpires) {
      world.advance(8);
      EXPECT_FALSE(world.link().lastPhase);
    }
  }
}

TEST(FlightHomeEvents, ASettleLeavesAConversationWithNewActivity) {
  EventWorld world;
  world.event(relayEvent(world.clock, "k1", "started", 0));
  world.event(relayEvent(world.clock, "k1", "returned", 0));
  world.advance(1);
  world.event(relayEvent(world.clock, "k2", "started", 0));
  world.advance(2);
  EXPECT_EQ(world.conversation().lastPhase, "started");
  EXPECT_EQ(world.conversation().state, "inflight");
  EXPECT_EQ(world.link().lastPhase, "started");
}

TEST(FlightHomeEvents, FailuresAreRememberedForTheNextSnapshot) {
  EventWorld world;
  const QJsonObject failure = relayEvent(world.clock, "k1", "error", 0, {{"failedAt", "folder"}});
  world.event(failure);
  EXPECT_EQ(world.home->failureEvidence.find("l1"),
            (FlightFailureEvidence::Entry{failure.value("ts").toString(), "folder"}));
  // Without a link, the event's own link id; an unknown place records nothing.
  world.event(relayEvent(world.clock, "k2", "error", 0, {{"failedAt", "machine"}, {"conversationId", "v9"}, {"linkId", "l9"}}));
  world.event(relayEvent(world.clock, "k3", "error", 0, {{"failedAt", "moon"}, {"conversationId", "v8"}, {"linkId", "l8"}}));
  EXPECT_EQ(world.home->failureEvidence.find("l9")->location, "machine");
  EXPECT_FALSE(world.home->failureEvidence.find("l8"));
}

TEST(FlightHomeEvents, ALateFirstPhaseDatesTheCallQuietly) {
  EventWorld world;
  world.advance(5);
  world.event(relayEvent(world.clock, "k1", "returned", 0, {{"ok", true}}));
  world.event(relayEvent(world.clock, "k1", "received", -2));
  const auto row = world.views.row("k1");
  EXPECT_EQ(row->item.durationMs, 2000);
  EXPECT_FALSE(row->animated);
  EXPECT_EQ(world.home->calls.callUpdatedAt.value("k1"), world.clock.wall);
}
