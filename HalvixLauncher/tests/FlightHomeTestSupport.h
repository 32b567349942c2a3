#pragma once
// Shared set-up of the flight home model's tests: a stepped clock, a manual scheduler, a relay client whose
// condition the test sets, views and an owner (with its history page) that record what the page tells them,
// the real diagram model, and snapshots read by the real parser from small documents dated on the clock.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>

#include "home/core/FlightHome.h"
#include "relay/core/InternetDateTime.h"
#include "relay/core/TopologyParser.h"
#include "support/RelayFixture.h"

namespace flight_home_testing {

using testing_support::SteppedClock;

// Delayed work run by hand when the clock reaches it.
class ManualScheduler : public FlightScheduler {
 public:
  explicit ManualScheduler(const SteppedClock& clock) : clock_(clock) {}
  void after(double seconds, std::function<void()> work) override {
    pending_.push_back({clock_.wall + std::max(0.0, seconds), std::move(work)});
  }
  // Runs the work that is due, earliest first (also work scheduled meanwhile, when due).
  void runDue() {
    for (;;) {
      const auto next = std::min_element(pending_.begin(), pending_.end(),
                                         [](const Work& a, const Work& b) { return a.due < b.due; });
      if (next == pending_.end() || next->due > clock_.wall + 1e-9) return;
      const std::function<void()> work = std::move(next->work);
      pending_.erase(next);
      work();
    }
  }
  // Seconds from now until each pending work, soonest first.
  std::vector<double> delays() const {
    std::vector<double> result;
    for (const Work& work : pending_) result.push_back(work.due - clock_.wall);
    std::sort(result.begin(), result.end());
    return result;
  }

 private:
  struct Work {
    double due;
    std::function<void()> work;
  };
  const SteppedClock& clock_;
  std::vector<Work> pending_;
};

// A relay client whose condition the test sets; it records what the page asks of it.
class ScriptedRelay : public FlightRelayClient {
 public:
  ScriptedRelay() {
    state.hasCredential = true;
    state.lastSnapshotSucceeded = true;
    state.eventStreamSucceeded = true;
    state.relayHost = QStringLiteral("relay.example");
  }
  FlightRelayFacts facts() const override { return state; }
  void requestEarlySnapshot() override { asked << QStringLiteral("requestEarlySnapshot"); }
  void retryNow() override { asked << QStringLiteral("retryNow"); }

  FlightRelayFacts state;
  QStringList asked;
};

// The feed, header, status bar and banner in one recorder.
class RecordingViews : public FlightFeedView,
                       public FlightHeaderView,
                       public FlightStatusBarView,
                       public FlightBannerView {
 public:
  struct Upsert {
    FlightFeedItem item;
    bool animated;
  };

  void upsert(const FlightFeedItem& item, bool animated) override { upserts.push_back({item, animated}); }
  void clear() override {
    log << QStringLiteral("feed.clear");
    upserts.clear();
  }
  void setUnpaired(bool value) override { unpaired = value; }
  void setRelay(FlightRelayState state) override { feedRelay = state; }
  void setConnectionMessage(const std::optional<QString>& message) override { connectionMessage = message; }
  void clearNodeFilter() override { log << QStringLiteral("feed.clearNodeFilter"); }
  void refreshList() override {}
  void update(const FlightHeaderMetrics& value) override { metrics = value; }
  void setMachineName(const QString& name, const std::optional<QString>& region) override {
    machineName = name;
    relayRegion = region;
  }
  void update(const Status& value) override { status = value; }
  void show(const QString& message, FlightBannerStyle, const std::optional<QString>& buttonTitle,
            std::function<void()> action) override {
    log << QStringLiteral("banner.show(%1|%2)").arg(message, buttonTitle.value_or(QString()));
    bannerAction = std::move(action);
  }
  void dismiss() override { log << QStringLiteral("banner.dismiss"); }

  // The newest upsert of a call.
  std::optional<Upsert> row(const QString& callId) const {
    for (auto it = upserts.rbegin(); it != upserts.rend(); ++it)
      if (it->item.callId == callId) return *it;
    return std::nullopt;
  }
  QStringList take() {
    QStringList result = log;
    log.clear();
    return result;
  }

  QStringList log;
  std::vector<Upsert> upserts;
  std::optional<bool> unpaired;
  std::optional<FlightRelayState> feedRelay;
  std::optional<QString> connectionMessage;
  std::optional<FlightHeaderMetrics> metrics;
  QString machineName;
  std::optional<QString> relayRegion;
  std::optional<Status> status;
  std::function<void()> bannerAction;
};

// The application and its history page, recording what the page asks of them.
class RecordingHomeOwner : public FlightHomeOwner, public FlightHistoryController {
 public:
  void setRelayState(FlightRelayState state) override { relayState = state; }
  std::optional<QString> pairingAccountState() const override { return accountState; }
  void refreshPairingAccount() override { log << QStringLiteral("refreshPairingAccount"); }
  void clearSidebarAccount() override { log << QStringLiteral("clearSidebarAccount"); }
  FlightHistoryController* historyController() override { return hasHistory ? this : nullptr; }
  bool isSandboxClient() const override { return sandbox; }
  bool isTopologyPreview() const override { return preview; }
  bool pairingAuthRequired() const override { return authRequired; }
  std::optional<QString> activePairingId() const override { return pairingId; }
  void endPairingAuthRequired() override {
    authRequired = false;
    log << QStringLiteral("endPairingAuthRequired");
  }

  void updateTopology(const FlightTopologySnapshot&) override { log << QStringLiteral("updateTopology"); }
  void clearTopologyContext() override { log << QStringLiteral("clearTopologyContext"); }
  std::optional<QString> historyConfigPath() const override { return backup; }
  void switchHistory(const std::optional<QString>& path) override {
    log << QStringLiteral("switchHistory(%1)").arg(path.value_or(QStringLiteral("-")));
  }

  QStringList take() {
    QStringList result = log;
    log.clear();
    return result;
  }

  QStringList log;
  std::optional<FlightRelayState> relayState;
  std::optional<QString> accountState = QStringLiteral("PAIRED");
  bool hasHistory = true;
  std::optional<QString> backup;
  bool sandbox = false;
  bool preview = false;
  bool authRequired = false;
  std::optional<QString> pairingId;
};

// A relay time `seconds` from the clock's now, as the relay writes it.
inline QString relayTime(const SteppedClock& clock, double seconds) {
  return formatInternetDateTime(clock.wall + seconds);
}

// One client with one conversation, this Mac with one folder, the link between them; generated now.
inline QJsonObject homeDocument(const SteppedClock& clock) {
  QJsonObject document = QJsonDocument::fromJson(R"({
    "selfMachineId": "m-self",
    "clients": [{"id": "c1", "name": "Client A", "label": "alice", "connected": true, "trust": "verified"}],
    "machines": [{"id": "m-self", "name": "Mac", "online": true, "isSelf": true}],
    "conversations": [{"id": "v1", "clientId": "c1", "lane": 2, "state": "idle"}],
    "bindings": [{"id": "b1", "machineId": "m-self", "kind": "folder", "label": "proj", "state": "idle"}],
    "links": [{"id": "l1", "conversationId": "v1", "bindingId": "b1", "state": "idle"}],
    "phaseSupport": {"acked": true, "started": true, "delivered": false}
  })").object();
  document.insert("generatedAt", relayTime(clock, 0));
  return document;
}

inline FlightTopologySnapshot parse(const QJsonObject& document) {
  auto snapshot = parseTopologyDocument(document, QStringLiteral("m-self"), 0);
  if (!snapshot) ADD_FAILURE() << "the fixture does not parse: " << QJsonDocument(document).toJson().toStdString();
  return snapshot.value_or(FlightTopologySnapshot{});
}

// A call member of a topology document; times in seconds from now.
inline QJsonObject snapshotCall(const SteppedClock& clock, const QString& id, const QString& progressPhase,
                                const QString& phase, double receivedAt, double lastPhaseAt,
                                std::optional<double> startedAt = std::nullopt) {
  QJsonObject call{{"callId", id},           {"conversationId", "v1"},
                   {"bindingId", "b1"},      {"linkId", "l1"},
                   {"op", "read"},           {"phase", phase},
                   {"progressPhase", progressPhase}, {"receivedAt", relayTime(clock, receivedAt)},
                   {"lastPhaseAt", relayTime(clock, lastPhaseAt)}};
  if (startedAt) call.insert("startedAt", relayTime(clock, *startedAt));
  return call;
}

// A relay event on v1/b1/l1; `ts` in seconds from now.
inline QJsonObject relayEvent(const SteppedClock& clock, const QString& callId, const QString& phase, double ts,
                              const QJsonObject& extra = {}) {
  QJsonObject event{{"id", "e-" + callId + "-" + phase}, {"ts", relayTime(clock, ts)}, {"conversationId", "v1"},
                    {"bindingId", "b1"}, {"op", "read"}, {"phase", phase}, {"callId", callId}};
  for (auto it = extra.begin(); it != extra.end(); ++it) event.insert(it.key(), it.value());
  return event;
}

// The page with everything recorded, its diagram model real.
struct HomeWorld : testing_support::WithCoreApplication {
  SteppedClock clock;
  ManualScheduler scheduler{clock};
  ScriptedRelay relay;
  RecordingViews views;
  RecordingHomeOwner owner;
  QTemporaryDir folder;
  QSettings settings{folder.filePath("defaults.ini"), QSettings::IniFormat};
  std::unique_ptr<FlightTopologyModel> topology;
  std::unique_ptr<FlightHome> home;

  explicit HomeWorld(bool withOwner = true) {
    FlightTopologyModel::Environment diagram;
    diagram.mediaTime = [this] { return clock.monotonic; };
    diagram.now = [this] { return clock.wall; };
    diagram.random = [] { return 0.5; };
    diagram.motionAllowed = [] { return true; };
    diagram.animationVisible = [] { return true; };
    diagram.hostName = [] { return QStringLiteral("studio-mac"); };
    topology = std::make_unique<FlightTopologyModel>(settings, false, diagram);
    FlightHome::Environment env;
    env.clock = &clock;
    env.scheduler = &scheduler;
    env.relay = &relay;
    env.hostName = [] { return QStringLiteral("studio-mac"); };
    env.reduceMotion = [] { return false; };
    env.bundleVersion = [] { return std::optional<QString>(QStringLiteral("42")); };
    env.bundleIdentifier = [] { return std::optional<QString>(QStringLiteral("com.halvix.cli")); };
    FlightHomeViews v;
    v.feed = &views;
    v.header = &views;
    v.statusBar = &views;
    v.banner = &views;
    home = std::make_unique<FlightHome>(*topology, v, env);
    if (withOwner) home->setOwner(&owner);
  }

  void advance(double seconds) {
    clock.advance(seconds);
    scheduler.runDue();
  }
  const FlightTopologySnapshot& snapshot() const { return topology->snapshot(); }
  const FlightConversation& conversation(const QString& id = QStringLiteral("v1")) const {
    return *std::find_if(snapshot().conversations.begin(), snapshot().conversations.end(),
                         [&](const FlightConversation& c) { return c.id == id; });
  }
  const FlightLink& link(const QString& id = QStringLiteral("l1")) const {
    return *std::find_if(snapshot().links.begin(), snapshot().links.end(),
                         [&](const FlightLink& l) { return l.id == id; });
  }
  void event(const QJsonObject& e, bool replay = false) { home->receiveEvent(e, 0, replay); }
};

}  // namespace flight_home_testing
