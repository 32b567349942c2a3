// The demo's relay (the fake relay answering data/relay.json) tells in its snapshots the calls its event stream
// has left running, as a relay does:
// - read by hand, each snapshot lists, page after page of the stream, the calls started and not ended, with
//   their phases and the times their events gave, and counts them on their conversations, bindings and links;
// - read by the flight home page (its own relay client, model, header, feed and diagram, offscreen), the header's
//   calls in flight, the hub's count and the cards' counts equal the calls the feed's 进行中 tab lists at every
//   snapshot the page takes in.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <map>

#include "FlightHomePageRig.h"
#include "home/FlightFeedPanel.h"
#include "home/FlightHeaderBar.h"
#include "kit/KitLabel.h"

using namespace flight_home_testing;
using namespace testing_support;

namespace {

const QString kDemoRelay = QStringLiteral(HALVIX_SOURCE_DIR "/tools/demo-launcher/data/relay.json");
const QString kToken = QStringLiteral("demo-device-token");
const QString kMachine = QStringLiteral("m-studio");
constexpr int kInProgressTab = 1;  // 全部, 进行中, 异常

QJsonObject demoRelayScenario() {
  QFile file(kDemoRelay);
  if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot read " << kDemoRelay.toStdString();
  return QJsonDocument::fromJson(file.readAll()).object();
}

// One GET with the device's credential; its JSON object (empty when it failed).
QJsonObject get(QNetworkAccessManager& network, const FakeRelay& relay, const QString& pathAndQuery) {
  QNetworkRequest request(QUrl(relay.origin() + pathAndQuery));
  request.setRawHeader("Authorization", "Bearer " + kToken.toUtf8());
  QNetworkReply* reply = network.get(request);
  const bool done = runUntil([&] { return reply->isFinished(); }, std::chrono::seconds(60));
  const QJsonObject object = done ? QJsonDocument::fromJson(reply->readAll()).object() : QJsonObject();
  reply->deleteLater();
  return object;
}

// How many calls of `calls` name each id under `member`.
std::map<QString, int> countBy(const QJsonArray& calls, const char* member) {
  std::map<QString, int> counts;
  for (const QJsonValue call : calls) ++counts[call.toObject().value(member).toString()];
  return counts;
}

// The "inflightCount" of each item of a snapshot list that has one above 0.
std::map<QString, int> inflightCounts(const QJsonObject& snapshot, const char* list) {
  std::map<QString, int> counts;
  for (const QJsonValue item : snapshot.value(list).toArray())
    if (const int count = item.toObject().value("inflightCount").toInt(); count > 0)
      counts[item.toObject().value("id").toString()] = count;
  return counts;
}

TEST(DemoRelay, ItsSnapshotsListTheCallsItsEventPagesLeftRunning) {
  ::ensureApplication();  // one application for both tests: the page needs widgets
  FakeRelay relay(demoRelayScenario());
  QNetworkAccessManager network;

  // After each page of the stream (the scenario's cycle of seven, then the next pass's first), the calls
  // started and not ended, with the phase each last reported.
  const std::vector<std::map<QString, QString>> expected = {
      {{"call-0-a", "received"}, {"call-0-b", "received"}},
      {{"call-0-a", "started"}, {"call-0-b", "started"}, {"call-0-c", "received"}},
      {{"call-0-b", "started"}, {"call-0-d", "received"}},
      {{"call-0-d", "started"}, {"call-0-e", "received"}},
      {{"call-0-e", "started"}, {"call-0-f", "received"}},
      {{"call-0-f", "started"}},
      {},
      {{"call-1-a", "received"}, {"call-1-b", "received"}},
  };
  // What the stream told of each call: the times of its events by phase, its link and tool.
  std::map<QString, std::map<QString, QString>> told;
  std::map<QString, QJsonObject> firstEvent;
  for (std::size_t page = 0; page < expected.size(); ++page) {
    SCOPED_TRACE("after page " + std::to_string(page));
    const QJsonObject events = get(network, relay, QStringLiteral("/api/desktop/events?wait=25"));
    ASSERT_TRUE(events.contains("events"));
    for (const QJsonValue value : events.value("events").toArray()) {
      const QJsonObject event = value.toObject();
      told[event.value("callId").toString()][event.value("phase").toString()] = event.value("ts").toString();
      firstEvent.emplace(event.value("callId").toString(), event);
    }
    const QDateTime asked = QDateTime::currentDateTimeUtc();
    const QJsonObject snapshot = get(network, relay, QStringLiteral("/api/desktop/topology"));
    const QDateTime answered = QDateTime::currentDateTimeUtc();

    // Generated at the moment it answered.
    const QDateTime generated = QDateTime::fromString(snapshot.value("generatedAt").toString(), Qt::ISODateWithMs);
    EXPECT_GE(generated.toMSecsSinceEpoch(), asked.toMSecsSinceEpoch() - 1);
    EXPECT_LE(generated.toMSecsSinceEpoch(), answered.toMSecsSinceEpoch() + 1);

    const QJsonArray calls = snapshot.value("calls").toArray();
    std::map<QString, QString> listed;
    for (const QJsonValue value : calls) {
      const QJsonObject call = value.toObject();
      const QString id = call.value("callId").toString();
      SCOPED_TRACE(id.toStdString());
      listed[id] = call.value("phase").toString();
      const std::map<QString, QString>& times = told[id];
      const QJsonObject& event = firstEvent[id];
      EXPECT_EQ(call.value("progressPhase"), call.value("phase"));
      EXPECT_EQ(call.value("receivedAt").toString(), times.at("received"));
      EXPECT_EQ(call.value("lastPhaseAt").toString(), times.at(call.value("phase").toString()));
      EXPECT_EQ(call.value("startedAt").toString(), times.count("started") ? times.at("started") : QString());
      for (const char* member : {"conversationId", "bindingId", "linkId", "op", "tool"})
        EXPECT_EQ(call.value(member), event.value(member)) << member;
    }
    EXPECT_EQ(listed, expected[page]);
    // The diagram's cards count the same calls.
    EXPECT_EQ(inflightCounts(snapshot, "conversations"), countBy(calls, "conversationId"));
    EXPECT_EQ(inflightCounts(snapshot, "bindings"), countBy(calls, "bindingId"));
    EXPECT_EQ(inflightCounts(snapshot, "links"), countBy(calls, "linkId"));
  }
}

// What the page shows at one snapshot: the header's number of calls in flight, the hub's, the sums of the
// client and machine cards' counts, and the rows of the feed's 进行中 tab.
struct Counted {
  QString header;
  std::optional<int> hub;
  int clients = 0;
  int machines = 0;
  int inProgress = 0;
};

std::ostream& operator<<(std::ostream& out, const Counted& c) {
  return out << "header " << c.header.toStdString() << ", hub " << (c.hub ? std::to_string(*c.hub) : "none")
             << ", client cards " << c.clients << ", machine cards " << c.machines << ", 进行中 rows " << c.inProgress;
}

// The home page's owner that counts, each time the page has taken in a snapshot, what the page shows.
class CountingOwner : public RecordingHomeOwner {
 public:
  std::function<Counted()> count;
  std::vector<Counted> counted;
  void updateTopology(const FlightTopologySnapshot& snapshot) override {
    RecordingHomeOwner::updateTopology(snapshot);
    counted.push_back(count());
  }
};

class DemoRelayOnTheHomePage : public FlightHomePageRig {};

TEST_F(DemoRelayOnTheHomePage, TheHeaderHubAndCardsCountTheCallsOfTheInProgressTabAtEverySnapshot) {
  FakeRelay relay(demoRelayScenario());
  files.writeConfig(QStringLiteral("ws://127.0.0.1:%1/agent").arg(relay.port()), kToken, kMachine);
  CountingOwner counting;
  FlightHomePage page(pageSetup(&counting));
  // Not shown: the feed takes each call in at once instead of on its next frame. The test steps the relay
  // client as the page's timer would.
  page.feed->selectFilter(kInProgressTab);
  counting.count = [&] {
    Counted c;
    c.header = page.header->values[2]->text();
    const FlightTopologySnapshot& shown = page.model().snapshot();
    c.hub = shown.inFlightCallCount;
    for (const FlightConversation& conversation : shown.conversations) c.clients += conversation.inflightCount;
    for (const FlightBinding& binding : shown.bindings) c.machines += binding.inflightCount;
    c.inProgress = int(page.feed->visibleRows().size());
    return c;
  };

  FlightTopologyService& service = page.topologyService();
  // A step finds a snapshot due (every 10 s on the page's clock) and, once one was taken, opens a long poll when
  // none is open; it waits for the snapshot. The first step takes the first snapshot, each later one a snapshot
  // and then the stream's next page. A pass of the scenario is seven pages.
  const auto step = [&] {
    const std::size_t before = counting.counted.size();
    clock.advance(10);
    service.refresh();
    return runUntil([&] { return counting.counted.size() > before; }, std::chrono::seconds(60));
  };
  ASSERT_TRUE(step()) << "no first snapshot";
  constexpr int kPages = 10;
  int busiest = 0;
  for (int page = 0; page < kPages; ++page) {
    const std::optional<QString> cursor = service.cursor();
    ASSERT_TRUE(step()) << "no snapshot before page " << page;
    ASSERT_TRUE(runUntil([&] { return service.cursor() != cursor; }, std::chrono::seconds(60))) << "no page " << page;
    busiest = std::max(busiest, counting.counted.back().inProgress);
  }

  EXPECT_GE(busiest, 3) << "calls ran in the feed";
  int numbered = 0;
  for (std::size_t i = 0; i < counting.counted.size(); ++i) {
    const Counted& c = counting.counted[i];
    SCOPED_TRACE("snapshot " + std::to_string(i));
    // Until the stream has answered, the header counts nothing ("—") and the feed holds no call.
    if (c.header == QStringLiteral("—") && !c.hub) {
      EXPECT_EQ(c.inProgress, 0) << c;
      continue;
    }
    ++numbered;
    EXPECT_EQ(c.header, QString::number(c.inProgress)) << c;
    EXPECT_EQ(c.hub, c.inProgress) << c;
    EXPECT_EQ(c.clients, c.inProgress) << c;
    EXPECT_EQ(c.machines, c.inProgress) << c;
  }
  EXPECT_GE(numbered, kPages - 1) << "snapshots the header counted (each after a page of the stream)";
}

}  // namespace
