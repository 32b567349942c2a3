// Call packets on the diagram: when an event makes one, how it travels and waits, what ends it, the effects
// around it, and that a long run keeps every table bounded. Stepped media and wall clocks, a fixed random
// source; snapshots read by the real parser from the fake relay's scenario data/topology/traffic.json.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "TopologyTestSupport.h"
#include "kit/core/FlightTheme.h"
#include "relay/core/FlightPhaseTracker.h"

namespace {

// Two clients, each with one conversation over a folder of its own machine (data/topology/traffic.json).
FlightTopologySnapshot trafficSnapshot(bool phaseSupportAcked = true)
{
  return fixtureSnapshot("traffic", [&](QJsonObject& document) {
    testing_support::editJson(document, {QStringLiteral("phaseSupport"), QStringLiteral("acked")}, phaseSupportAcked);
  });
}

struct Traffic : TopologyWorld {
  std::unique_ptr<FlightTopologyModel> diagram;

  explicit Traffic(bool phaseSupportAcked = true)
  {
    diagram = model();
    diagram->setSnapshot(trafficSnapshot(phaseSupportAcked));
    diagram->setRelayState(FlightRelayState::connected);
    advance(1.0 / 60);
    diagram->tick(visible);
  }

  void event(const char* call, const char* phase, std::optional<QString> failedAt = std::nullopt,
             const char* conversation = "conv-1", const char* binding = "bind-1", double age = 0)
  {
    diagram->receive(conversation, binding, "read", phase, failedAt, "unknown", call, std::nullopt, wall - age);
  }

  const FlightPacketEngine& animation() const { return diagram->animation(); }

  const StarPacket* packet(const char* call) const
  {
    for (const StarPacket& p : animation().packets) {
      if (p.id == QLatin1String(call))
        return &p;
    }
    return nullptr;
  }

  qsizetype queued(const char* origin) const { return animation().queue.value(origin).size(); }
  void frames(double seconds) { run(*diagram, seconds); }

  // Frames until the call's packet reaches `stage` (or is gone); false when it never does within 5 s.
  bool until(const char* call, int stage)
  {
    for (int i = 0; i < 300; ++i) {
      const StarPacket* p = packet(call);
      if (!p || p->stage == stage)
        return p != nullptr;
      frames(1.0 / 60);
    }
    return false;
  }

  double distanceFromHub(KitPoint point) const
  {
    const FlightHub::Geometry g = diagram->positioned().geometry;
    return std::hypot(point.x - g.centerX, point.y - g.centerY);
  }
};

TEST(TopologyPackets, QuickCallsOfOneClientQueueThenMerge)
{
  Traffic t;
  for (const char* call : {"q1", "q2", "q3", "q4", "q5"})
    t.event(call, "received");
  ASSERT_EQ(t.animation().packets.size(), 1u);
  EXPECT_EQ(t.animation().packets[0].id, QStringLiteral("q1"));
  EXPECT_EQ(t.queued("cl-1"), 3);
  EXPECT_EQ(t.animation().merged.value("cl-1").count, 1);

  // The next packet leaves once the first has left the card, not before.
  ASSERT_TRUE(t.until("q1", 1));
  t.frames(1.0 / 60);
  EXPECT_TRUE(t.packet("q2"));
  EXPECT_EQ(t.queued("cl-1"), 2);

  // The merge count lives 1.8 s after the last merge.
  const double mergedAt = t.animation().merged.value("cl-1").time;
  t.media = mergedAt + 1.79;
  t.diagram->tick(true);
  EXPECT_TRUE(t.animation().merged.contains("cl-1"));
  t.media = mergedAt + 1.81;
  t.diagram->tick(true);
  EXPECT_FALSE(t.animation().merged.contains("cl-1"));
}

TEST(TopologyPackets, OnlyFirstPhasesMakePackets)
{
  const struct {
    const char* name;
    std::vector<std::pair<const char*, std::optional<QString>>> phases;
    std::size_t packets;
    bool returning;
  } rows[] = {
      {"received twice", {{"received", std::nullopt}, {"received", std::nullopt}}, 1, false},
      {"returned twice", {{"returned", std::nullopt}, {"returned", std::nullopt}}, 1, true},
      {"machine error twice", {{"error", "machine"}, {"error", "machine"}}, 0, false},  // the repeat ends it
      {"folder error", {{"error", "folder"}}, 1, true},
      {"relay error", {{"error", "relay"}}, 0, false},
      {"dispatched alone", {{"dispatched", std::nullopt}}, 0, false},
      {"received after another phase", {{"acked", std::nullopt}, {"received", std::nullopt}}, 0, false},
  };
  for (const auto& row : rows) {
    Traffic t;
    for (const auto& [phase, failedAt] : row.phases) {
      t.event("c", phase, failedAt);
      t.frames(0.1);
    }
    ASSERT_EQ(t.animation().packets.size(), row.packets) << row.name;
    if (row.packets) {
      EXPECT_EQ(t.animation().packets[0].returning, row.returning) << row.name;
    }
  }
}

TEST(TopologyPackets, EventsThatMakeNoPacket)
{
  Traffic t;
  // Unknown conversation or binding: no packet, no flash.
  t.event("u1", "received", std::nullopt, "conv-x", "bind-1");
  t.event("u2", "received", std::nullopt, "conv-1", "bind-x");
  // Six seconds old: remembered, counted, but not animated.
  t.event("old", "received", std::nullopt, "conv-1", "bind-1", 6);
  EXPECT_TRUE(t.animation().packets.empty());
  EXPECT_TRUE(t.animation().flashes.isEmpty());
  EXPECT_EQ(t.animation().phase("old"), QStringLiteral("received"));
  EXPECT_EQ(t.diagram->liveCallPhases().value("old").phase, QStringLiteral("received"));
  EXPECT_EQ(t.diagram->observedCallCount("account:cl-1"), 0);  // older than the observation period
  t.event("late", "received", std::nullopt, "conv-1", "bind-1", -5);  // five seconds ahead: not animated either
  EXPECT_TRUE(t.animation().packets.empty());
}

TEST(TopologyPackets, ReturnedDuringTheOutboundPacketSendsItBack)
{
  Traffic t;
  t.event("c", "received");
  t.frames(0.2);
  ASSERT_FALSE(t.packet("c")->returning);
  t.event("c", "returned");
  ASSERT_EQ(t.animation().packets.size(), 1u);
  const StarPacket& back = *t.packet("c");
  EXPECT_TRUE(back.returning);
  EXPECT_EQ(back.stage, 0);
  EXPECT_EQ(back.originId(), QStringLiteral("mac-1"));
  EXPECT_EQ(t.animation().flashes.value("mac-1").color, FlightTheme::accent2);

  // It ends at the client with a flash there.
  for (int i = 0; i < 300 && !t.animation().packets.empty(); ++i)
    t.frames(1.0 / 60);
  EXPECT_TRUE(t.animation().packets.empty());
  EXPECT_EQ(t.animation().flashes.value("cl-1").color, FlightTheme::accent2);
}

TEST(TopologyPackets, DispatchedWaitsAtTheHubWhileAckedIsReported)
{
  Traffic t(true);
  t.event("c", "received");
  t.event("c", "dispatched");
  ASSERT_TRUE(t.until("c", 4));
  t.frames(5);
  const StarPacket* waiting = t.packet("c");
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->stage, 4);
  EXPECT_NEAR(t.distanceFromHub(waiting->trail.back().first), t.diagram->positioned().geometry.radius, 1e-6);

  FlightTopologySnapshot noAcked = trafficSnapshot(false);
  t.diagram->setSnapshot(noAcked);  // same cards: the packets stay
  t.frames(1.0 / 60);
  ASSERT_TRUE(t.packet("c"));
  EXPECT_EQ(t.packet("c")->stage, 3);
  t.frames(1);
  EXPECT_FALSE(t.packet("c"));
  EXPECT_TRUE(t.animation().flashes.contains("mac-1"));

  // Without "acked" from the relay, "dispatched" is enough to go on at once.
  Traffic direct(false);
  direct.event("d", "received");
  direct.event("d", "dispatched");
  ASSERT_TRUE(direct.until("d", 2));
  ASSERT_TRUE(direct.until("d", 3));
}

TEST(TopologyPackets, TimeoutCoastsAroundTheHubThenGoes)
{
  Traffic t;
  t.event("c", "received");
  ASSERT_TRUE(t.until("c", 1));
  t.frames(0.1);
  t.event("c", "timeout");
  const StarPacket* coasting = t.packet("c");
  ASSERT_TRUE(coasting && coasting->timeoutAt);
  EXPECT_EQ(*coasting->timeoutAt, t.media);
  t.frames(6.1);
  ASSERT_TRUE(t.packet("c"));
  EXPECT_NEAR(t.distanceFromHub(t.packet("c")->trail.back().first), t.diagram->positioned().geometry.radius, 1e-6);
  EXPECT_EQ(t.packet("c")->stage, 1);  // coasting does not move it through the stages
  t.frames(0.2);
  EXPECT_FALSE(t.packet("c"));
}

TEST(TopologyPackets, FailuresAtTheRelayAndAtTheMachine)
{
  Traffic t;
  t.event("c", "received");
  t.frames(0.3);
  t.event("c", "error", "relay");
  EXPECT_FALSE(t.packet("c"));
  ASSERT_EQ(t.animation().shards.size(), 1u);
  EXPECT_NEAR(t.distanceFromHub(t.animation().shards[0].point), t.diagram->positioned().geometry.radius, 1e-6);
  const auto& ring = t.animation().ripples.back();
  EXPECT_EQ(ring.color, FlightTheme::err);
  EXPECT_EQ(ring.toFactor, 1.35);
  EXPECT_EQ(ring.lifetime, 0.9);
  ASSERT_FALSE(t.animation().notes.empty());
  EXPECT_EQ(t.animation().notes.back().label, QStringLiteral("下发失败"));
  t.frames(1.2);
  EXPECT_TRUE(t.animation().shards.empty());

  t.event("m", "received");
  t.frames(0.3);
  t.event("m", "error", "machine");  // the outbound packet goes, a red one leaves the machine
  ASSERT_TRUE(t.packet("m"));
  EXPECT_TRUE(t.packet("m")->returning);
  EXPECT_EQ(t.animation().flashes.value("mac-1").color, FlightTheme::err);
}

TEST(TopologyPackets, WithoutMotionOrOutOfSightBothEndsFlash)
{
  for (const auto& [motion, visible] : {std::pair{false, true}, std::pair{true, false}}) {
    Traffic t;
    t.motion = motion;
    t.visible = visible;
    t.event("c", "received");
    EXPECT_TRUE(t.animation().packets.empty());
    EXPECT_TRUE(t.animation().flashes.contains("cl-1"));
    EXPECT_TRUE(t.animation().flashes.contains("mac-1"));
  }
}

TEST(TopologyPackets, ClearingEvents)
{
  Traffic t;
  t.event("a", "received");
  t.event("b", "received");  // queued behind a
  t.event("c", "received", std::nullopt, "conv-2", "bind-2");
  t.frames(0.1);
  ASSERT_EQ(t.animation().packets.size(), 2u);
  t.diagram->setViewSize(900, 700);  // the picture moved
  t.frames(1.0 / 60);
  EXPECT_TRUE(t.animation().packets.empty());
  EXPECT_TRUE(t.animation().queue.isEmpty());

  t.event("d", "received", std::nullopt, "conv-2", "bind-2");
  t.frames(0.1);
  t.visible = false;
  t.frames(1.0 / 60);  // out of sight
  EXPECT_TRUE(t.animation().packets.empty());
  t.visible = true;

  t.event("e", "received", std::nullopt, "conv-1", "bind-1");
  t.diagram->setRelayState(FlightRelayState::reconnecting);
  EXPECT_TRUE(t.animation().packets.empty());
  t.diagram->setRelayState(FlightRelayState::connected);

  t.event("f", "received", std::nullopt, "conv-1", "bind-1");
  t.motion = false;
  t.diagram->motionChanged();  // in-flight packets end as flashes at both ends
  EXPECT_TRUE(t.animation().packets.empty());
  EXPECT_EQ(t.animation().flashes.value("mac-1").time, t.media);
}

TEST(TopologyPackets, HubSpeedAndIdleRipplesFollowTheRelay)
{
  const struct {
    FlightRelayState state;
    bool motion;
    double speed;
    double ringEvery;  // 0: no idle rings
    double ringLife;
  } rows[] = {
      {FlightRelayState::connected, true, 1, 2.6, 7},
      {FlightRelayState::idle, true, 1, 2.6, 7},
      {FlightRelayState::searching, true, 3.2, 1.5, 4},
      {FlightRelayState::reconnecting, true, 0, 0, 0},
      {FlightRelayState::offline, true, 0, 0, 0},
      {FlightRelayState::connected, false, 0, 0, 0},
  };
  for (const auto& row : rows) {
    Traffic t;
    t.motion = row.motion;
    t.diagram->setRelayState(row.state);
    t.frames(3);  // past any first ring
    const double before = t.animation().rot2;
    t.advance(0.02);
    t.diagram->tick(true);
    const double lastRing = t.animation().lastIdleRipple;
    EXPECT_NEAR(t.animation().rot2 - before, 0.02 * 2 * std::numbers::pi / 42 * row.speed, 1e-9) << int(row.state);
    if (row.ringEvery == 0) {
      t.frames(8);
      EXPECT_EQ(t.animation().lastIdleRipple, lastRing) << int(row.state);
      continue;
    }
    t.media = lastRing + row.ringEvery - 0.001;
    t.diagram->tick(true);
    EXPECT_EQ(t.animation().lastIdleRipple, lastRing) << int(row.state);
    t.media = lastRing + row.ringEvery + 1e-6;
    t.diagram->tick(true);
    EXPECT_EQ(t.animation().lastIdleRipple, t.media) << int(row.state);
    EXPECT_EQ(t.animation().ripples.back().lifetime, row.ringLife);
  }

  // Recent events speed the decoration up, at most to 2.6 times.
  Traffic busy;
  for (int i = 0; i < 10; ++i)
    busy.event(qPrintable("e" + QString::number(i)), "acked");
  const double before = busy.animation().rot2;
  busy.advance(0.02);
  busy.diagram->tick(true);
  EXPECT_NEAR(busy.animation().rot2 - before, 0.02 * 2 * std::numbers::pi / 42 * (1 + 10 / 5.0 * 0.35), 1e-9);
}

TEST(TopologyPackets, CanceledOrForgottenCallsLeaveTheHub)
{
  Traffic t(true);
  t.event("c", "received");
  t.event("c", "dispatched");
  ASSERT_TRUE(t.until("c", 4));
  t.event("c", "canceled");
  t.frames(1.0 / 60);
  EXPECT_FALSE(t.packet("c"));

  // A call that never reports reaching the machine waits a bounded time.
  t.event("s", "received");
  t.event("s", "dispatched");
  ASSERT_TRUE(t.until("s", 4));
  t.frames(FlightPacketEngine::kMaxHubWait - 1);
  EXPECT_TRUE(t.packet("s"));
  t.frames(1.5);
  EXPECT_FALSE(t.packet("s"));
}

TEST(TopologyPackets, LongRunKeepsEveryTableBounded)
{
  Traffic t;
  FlightPhaseTracker conversations;
  FlightPhaseTracker links;
  const char* routes[][3] = {{"conv-1", "bind-1", "link-1"}, {"conv-2", "bind-2", "link-2"}};
  // Three times as many calls as the largest table may hold, each call a new entry in every table: an unbounded
  // one ends far above its bound. The run ends on a frame, as the bound of the event times below assumes.
  constexpr int calls = 25000;
  static_assert(calls >= 3 * std::max({FlightTopologyModel::kMaxLivePhases, ObservedCallCounter::kRememberedCalls,
                                       FlightPacketEngine::kMaxPhases}) &&
                calls % 50 == 0);
  for (int i = 0; i < calls; ++i) {
    const auto& route = routes[i % 2];
    const QString call = "call-" + QString::number(i);
    for (const char* phase : {"received", "returned"}) {
      conversations.apply(route[0], call, phase, t.wall, std::nullopt, true);
      links.apply(route[2], call, phase, t.wall, std::nullopt, true);
      t.diagram->receive(route[0], route[1], "write", phase, std::nullopt, "folder", call, true, t.wall);
    }
    if (i % 50 == 49)
      t.frames(0.25);
  }
  const FlightPacketEngine& a = t.animation();
  EXPECT_LE(a.phaseCount(), FlightPacketEngine::kMaxPhases);
  EXPECT_LE(t.diagram->liveCallPhases().size(), FlightTopologyModel::kMaxLivePhases);
  EXPECT_LE(t.diagram->observedCallMemory(), ObservedCallCounter::kRememberedCalls);
  EXPECT_EQ(t.diagram->observedCallCount("account:cl-1"), calls / 2);  // the counts themselves are kept
  EXPECT_LE(conversations.callCount("conv-1"), FlightPhaseTracker::kCallsPerKey);
  EXPECT_LE(links.callCount("link-2"), FlightPhaseTracker::kCallsPerKey);
  EXPECT_LE(a.packets.size(), 32u);  // four lanes, each a few packets deep
  for (const auto& waiting : a.queue)
    EXPECT_LE(waiting.size(), 3u);
  EXPECT_LE(a.flashes.size(), 4);
  EXPECT_LE(a.eventTimes.size(), 5 * 2 * 200u);  // five seconds of 200 events/s, each with two phases
  EXPECT_LE(a.notes.size(), 3u);
  EXPECT_LE(t.diagram->recentWriteCount("bind-1"), 8 * 200);
}

}  // namespace

namespace {

// Without motion the picture stands still between events: the frames may stop, and the model says when the
// still picture changes by itself.
TEST(TopologyPackets, AStillPictureKnowsWhenItNextChangesByItself)
{
  Traffic t;
  t.motion = false;
  t.frames(8);  // the idle ripples of the first frame are gone
  EXPECT_FALSE(t.diagram->animating());
  ASSERT_TRUE(t.diagram->nextStillChange());
  EXPECT_GT(*t.diagram->nextStillChange(), t.media + 60) << "nothing but the next local day";

  // An event flashes both cards: frames are needed until the flashes are gone.
  t.event("k1", "received");
  EXPECT_TRUE(t.diagram->animating());
  t.frames(0.7);
  EXPECT_FALSE(t.diagram->animating());
  // The event rate shown under the hub drops when the event leaves its five seconds.
  const std::optional<double> next = t.diagram->nextStillChange();
  ASSERT_TRUE(next);
  EXPECT_NEAR(*next, t.media - 0.7 + 5, 0.05);

  // A folder write counts as recent for eight seconds.
  t.frames(5);
  t.diagram->recordCompletedWrite("bind-1", "w1", t.wall);
  ASSERT_TRUE(t.diagram->nextStillChange());
  EXPECT_NEAR(*t.diagram->nextStillChange(), t.media + 8, 0.05);

  // With motion the hub turns: always animating; so with an open drawer, whose figures tick.
  t.motion = true;
  EXPECT_TRUE(t.diagram->animating());
  t.motion = false;
  t.diagram->selected = t.diagram->nodes().front();
  EXPECT_TRUE(t.diagram->animating());
}

}  // namespace
