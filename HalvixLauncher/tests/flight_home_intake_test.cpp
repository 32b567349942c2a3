// The flight home's intake of snapshots and credential changes: the trackers replay the snapshot's calls,
// finished conversations and links fade, live links outrank an older snapshot, recorded failures come back,
// and the account hooks, history page and pairing hear what they need. A stepped clock, a manual scheduler
// and recording views and owner; snapshots go through the real parser.
#include "FlightHomeTestSupport.h"

using namespace flight_home_testing;

namespace {

QJsonObject withCalls(QJsonObject document, const QJsonArray& calls) {
  document.insert("calls", calls);
  return document;
}

// Sets members of the document's first element of a list.
QJsonObject editFirst(QJsonObject document, const char* list, const QJsonObject& members) {
  QJsonArray array = document.value(list).toArray();
  QJsonObject first = array.at(0).toObject();
  for (auto it = members.begin(); it != members.end(); ++it) first.insert(it.key(), it.value());
  array.replace(0, first);
  document.insert(list, array);
  return document;
}

}  // namespace

TEST(FlightHomeIntake, TrackersKeepTheirCallsUnlessTheSnapshotListsCalls) {
  struct Row {
    const char* what;
    bool callsMember;
    bool generatedAt;
    bool kept;
  };
  for (const Row& row : {Row{"no calls member", false, true, true}, Row{"calls but no generatedAt", true, false, true},
                         Row{"calls and generatedAt", true, true, false}}) {
    SCOPED_TRACE(row.what);
    HomeWorld world;
    world.home->phaseTracker.apply("v1", "k0", "started", world.clock.wall - 1, std::nullopt, false);
    world.home->linkPhaseTracker.apply("l1", "k0", "started", world.clock.wall - 1, std::nullopt, false);
    QJsonObject document = homeDocument(world.clock);
    if (row.callsMember) document.insert("calls", QJsonArray{});
    FlightTopologySnapshot snapshot = parse(document);
    if (!row.generatedAt) snapshot.generatedAt.reset();  // the relay always dates it; a page copes without
    world.home->receiveTopology(snapshot);
    EXPECT_EQ(world.home->phaseTracker.call("v1", "k0").has_value(), row.kept);
    EXPECT_EQ(world.home->linkPhaseTracker.call("l1", "k0").has_value(), row.kept);
  }
}

TEST(FlightHomeIntake, SnapshotCallsReplayTheirPhasesIntoBothTrackers) {
  HomeWorld world;
  const double t = world.clock.wall;
  world.home->receiveTopology(parse(withCalls(homeDocument(world.clock),
                                              {snapshotCall(world.clock, "k-three", "started", "returned", -6, -1, -4),
                                               snapshotCall(world.clock, "k-two", "started", "started", -3, -2)})));
  // received, started, returned: three observations.
  const auto three = world.home->phaseTracker.call("v1", "k-three");
  ASSERT_TRUE(three);
  EXPECT_EQ(three->phase, "returned");
  EXPECT_EQ(three->previousPhase, "started");
  EXPECT_EQ(three->started, t - 6);
  EXPECT_EQ(three->executionStartedAt, t - 4);
  EXPECT_EQ(three->updated, t - 1);
  // Equal phases: received, then started once (at lastPhaseAt, there being no startedAt).
  const auto two = world.home->linkPhaseTracker.call("l1", "k-two");
  ASSERT_TRUE(two);
  EXPECT_EQ(two->phase, "started");
  EXPECT_EQ(two->previousPhase, "received");
  EXPECT_EQ(two->executionStartedAt, t - 2);
  // The conversation and the link show the call that reached the relay first.
  EXPECT_EQ(world.conversation().lastPhase, "returned");
  EXPECT_EQ(world.conversation().previousPhase, "started");
  EXPECT_EQ(world.conversation().executionStartedAt, t - 4);
  EXPECT_EQ(world.link().lastPhase, "returned");
}

TEST(FlightHomeIntake, AReturnedConversationFadesThreeSecondsAfterItsPhaseStarted) {
  struct Row {
    double returnedAgo;
    bool shownAtFirst;
    std::vector<double> fades;
  };
  for (const Row& row : {Row{2, true, {1}}, Row{5, false, {}}, Row{3, false, {}}}) {
    SCOPED_TRACE(row.returnedAgo);
    HomeWorld world;
    world.home->receiveTopology(parse(editFirst(homeDocument(world.clock), "conversations",
                                                {{"lastPhase", "returned"},
                                                 {"lastEventAt", relayTime(world.clock, -row.returnedAgo)}})));
    EXPECT_EQ(world.conversation().lastPhase.has_value(), row.shownAtFirst);
    EXPECT_EQ(world.scheduler.delays(), row.fades);
    world.advance(0.9);
    EXPECT_EQ(world.conversation().lastPhase.has_value(), row.shownAtFirst);
    world.advance(0.1);
    EXPECT_FALSE(world.conversation().lastPhase);
  }
}

TEST(FlightHomeIntake, AFadeLeavesAConversationThatMovedOn) {
  HomeWorld world;
  world.home->receiveTopology(parse(editFirst(homeDocument(world.clock), "conversations",
                                              {{"lastPhase", "returned"}, {"lastEventAt", relayTime(world.clock, -2)}})));
  world.advance(0.5);
  world.event(relayEvent(world.clock, "k-new", "started", 0));
  world.advance(1);
  EXPECT_EQ(world.conversation().lastPhase, "started");
  EXPECT_EQ(world.conversation().inflightCount, 1);
}

TEST(FlightHomeIntake, FinishedLinksLoseTheirPhaseEightSecondsAfterTheirLastEvent) {
  struct Row {
    double lastEventAgo;
    std::optional<QString> shown;
    std::vector<double> expiries;
  };
  for (const Row& row : {Row{10, std::nullopt, {}}, Row{3, QStringLiteral("error"), {5}}}) {
    SCOPED_TRACE(row.lastEventAgo);
    HomeWorld world;
    const QString at = relayTime(world.clock, -row.lastEventAgo);
    world.home->failureEvidence.record("l1", {at, "machine"});
    world.home->receiveTopology(parse(editFirst(homeDocument(world.clock), "links",
                                                {{"lastPhase", "error"}, {"lastEventAt", at}})));
    EXPECT_EQ(world.link().lastPhase, row.shown);
    EXPECT_EQ(world.link().failedAt.has_value(), row.shown.has_value());
    EXPECT_EQ(world.scheduler.delays(), row.expiries);
    world.advance(5);
    EXPECT_FALSE(world.link().lastPhase);
    EXPECT_FALSE(world.link().failedAt);
    EXPECT_FALSE(world.link().previousPhase);
  }
}

TEST(FlightHomeIntake, ALinkTheStreamMovedAfterTheSnapshotWasGeneratedKeepsItsLiveState) {
  HomeWorld world;
  world.home->receiveTopology(parse(homeDocument(world.clock)));
  world.advance(1);
  world.event(relayEvent(world.clock, "k1", "started", 0));
  ASSERT_EQ(world.link().lastPhase, "started");
  const FlightLink live = world.link();
  // A snapshot generated before the event, reporting the link idle.
  QJsonObject older = homeDocument(world.clock);
  older.insert("generatedAt", relayTime(world.clock, -0.5));
  world.home->receiveTopology(parse(older));
  EXPECT_EQ(world.link(), live);
  // One generated after it takes over.
  world.advance(1);
  world.home->receiveTopology(parse(homeDocument(world.clock)));
  EXPECT_FALSE(world.link().lastPhase);
}

TEST(FlightHomeIntake, RecordedFailuresComeBackOnlyForTheSameEventText) {
  struct Row {
    const char* what;
    QString evidence;  // the "ts" text the event stream saw
    std::optional<QString> failedAt;
  };
  const QString wire = relayTime(SteppedClock{}, -1);  // "...T09:59:59.000Z"
  QString sameInstant = wire;
  sameInstant.replace("Z", "+00:00");
  for (const Row& row : {Row{"same text", wire, QStringLiteral("folder")}, Row{"same instant, other text", sameInstant, {}}}) {
    SCOPED_TRACE(row.what);
    HomeWorld world;
    world.home->failureEvidence.record("l1", {row.evidence, "folder"});
    QJsonObject document = editFirst(homeDocument(world.clock), "links", {{"lastPhase", "error"}, {"lastEventAt", wire}});
    document = editFirst(document, "conversations", {{"lastPhase", "error"}, {"lastEventAt", wire}});
    world.home->receiveTopology(parse(document));
    EXPECT_EQ(world.link().failedAt, row.failedAt);
    EXPECT_EQ(world.conversation().failedAt, row.failedAt);
  }
}

TEST(FlightHomeIntake, FailureEvidenceKeepsTheMostRecentLinks) {
  FlightFailureEvidence evidence;
  for (int i = 0; i < FlightFailureEvidence::kMaxLinks + 10; ++i)
    evidence.record(QStringLiteral("l%1").arg(i), {QString::number(i), "relay"});
  evidence.record("l10", {"again", "machine"});  // a newer failure of an old link
  evidence.record("l-new", {"new", "folder"});
  EXPECT_EQ(evidence.size(), FlightFailureEvidence::kMaxLinks);
  EXPECT_FALSE(evidence.find("l11"));
  EXPECT_EQ(evidence.find("l10")->location, "machine");
  EXPECT_TRUE(evidence.find("l12"));
  EXPECT_TRUE(evidence.find("l-new"));
}

TEST(FlightHomeIntake, ARejectedCredentialForgetsTheRelayAndAsksForTheAccountOrASignIn) {
  for (const bool inactive : {true, false}) {
    SCOPED_TRACE(inactive);
    HomeWorld world;
    world.owner.accountState = QStringLiteral("UNPAIRED");
    int signIns = 0;
    world.home->onRequireSignIn = [&] { ++signIns; };
    world.home->receiveTopology(parse(homeDocument(world.clock)));
    world.owner.take();
    world.home->credentialRejected(inactive);
    QStringList expected = {"clearTopologyContext", "clearSidebarAccount"};
    if (inactive) expected << "refreshPairingAccount";
    EXPECT_EQ(world.owner.take(), expected);
    EXPECT_EQ(signIns, inactive ? 0 : 1);
    EXPECT_EQ(world.snapshot(), FlightTopologySnapshot{});
    EXPECT_EQ(world.views.unpaired, true);
    EXPECT_EQ(world.home->lastPaired, false);
  }
}

TEST(FlightHomeIntake, TheAccountHookHearsOfEachChangeOnce) {
  HomeWorld world;
  std::vector<std::pair<std::optional<QString>, bool>> heard;
  world.home->onAccountChange = [&](const std::optional<QString>& label, bool paired) { heard.push_back({label, paired}); };
  world.home->credentialMissing();
  world.home->credentialMissing();
  world.home->setAccountLabel(QStringLiteral("alice@example"));
  world.home->credentialAvailable();
  world.home->credentialAvailable();
  using Heard = std::vector<std::pair<std::optional<QString>, bool>>;
  EXPECT_EQ(heard, (Heard{{std::nullopt, false}, {QStringLiteral("alice@example"), true}}));
  EXPECT_EQ(world.views.unpaired, false);
}

TEST(FlightHomeIntake, TheUnpairedEmptyStateNeedsTheOwnersWord) {
  struct Row {
    const char* what;
    bool owner;
    std::optional<QString> state;
    bool unpaired;
  };
  for (const Row& row : {Row{"unpaired", true, QStringLiteral("UNPAIRED"), true},
                         Row{"paired", true, QStringLiteral("PAIRED"), false}, Row{"unknown", true, {}, false},
                         Row{"no owner", false, QStringLiteral("UNPAIRED"), false}}) {
    SCOPED_TRACE(row.what);
    HomeWorld world(row.owner);
    world.owner.accountState = row.state;
    world.relay.state.hasCredential = false;
    world.home->credentialMissing();
    EXPECT_EQ(world.views.unpaired, row.unpaired);
    EXPECT_EQ(world.views.connectionMessage, row.unpaired ? QStringLiteral("尚未配对，请先使用配对码登录")
                                                          : QStringLiteral("账户或本机连接状态待确认"));
  }
}

TEST(FlightHomeIntake, ANewConnectionReloadsTheHistoryUnlessABackupIsOpen) {
  for (const std::optional<QString>& backup : {std::optional<QString>{}, std::optional<QString>{"/backups/a.json"}}) {
    HomeWorld world;
    world.owner.backup = backup;
    world.home->activeConnectionChanged();
    QStringList expected = {"clearTopologyContext"};
    if (!backup) expected << "switchHistory(-)";
    EXPECT_EQ(world.owner.take(), expected);
  }
}

TEST(FlightHomeIntake, TheRecoveredStreamStartsObservingOnceAndEndsADemandedSignIn) {
  HomeWorld world;
  world.owner.authRequired = true;
  world.owner.pairingId = QStringLiteral("code-1");
  world.home->topologyStreamRecovered();
  const auto started = world.home->observedFrom;
  EXPECT_EQ(started, world.clock.wall);
  EXPECT_TRUE(world.owner.take().isEmpty()) << "a pairing code is pending";
  world.advance(30);
  world.owner.pairingId.reset();
  world.home->serviceStatus = QStringLiteral("云端拓扑暂时不可用");
  world.home->topologyStreamRecovered();
  EXPECT_EQ(world.home->observedFrom, started);
  EXPECT_FALSE(world.home->serviceStatus);
  EXPECT_EQ(world.owner.take(), QStringList{"endPairingAuthRequired"});
}

TEST(FlightHomeIntake, ResetForgetsEveryLiveThing) {
  HomeWorld world;
  world.home->topologyStreamRecovered();
  world.home->receiveTopology(parse(withCalls(homeDocument(world.clock),
                                              {snapshotCall(world.clock, "k1", "started", "started", -3, -2)})));
  world.home->failureEvidence.record("l1", {"x", "relay"});
  ASSERT_TRUE(world.views.row("k1"));
  world.home->resetLiveData();
  EXPECT_EQ(world.snapshot(), FlightTopologySnapshot{});
  EXPECT_TRUE(world.views.upserts.empty());
  EXPECT_TRUE(world.home->calls.callItems.isEmpty());
  EXPECT_FALSE(world.home->calls.callsKnown);
  EXPECT_FALSE(world.home->observedFrom);
  EXPECT_FALSE(world.home->failureEvidence.find("l1"));
  EXPECT_EQ(world.home->phaseTracker.keyCount(), 0);
  EXPECT_EQ(world.views.metrics, (FlightHeaderMetrics{0, 0, std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_TRUE(world.owner.take().contains("clearTopologyContext"));
}
