// The topology reply parser: one valid fixture document, mutated one way per row, either still parses (and
// reads as the row expects) or yields no snapshot at all.
#include "relay/core/InternetDateTime.h"
#include "relay/core/TopologyParser.h"
#include "support/JsonEdit.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

using testing_support::editJson;
using testing_support::removeJson;

namespace {

const char* const kFixture = R"({
  "selfMachineId": "m-self",
  "generatedAt": "2026-03-01T10:00:00.000Z",
  "clients": [
    {"id": "c1", "name": "Client A", "connected": true, "trust": "user-confirmed", "selfReported": true},
    {"id": "c2", "name": "Client B", "connected": false, "productKey": "kb", "label": "L", "fullName": "Client B Full",
     "state": "inactive"},
    {"id": "c3", "name": "Client C"}
  ],
  "machines": [
    {"id": "m-other", "name": "Build box", "online": true, "platform": "Ubuntu Server 24.04"},
    {"id": "m-self", "name": "Mac", "online": true, "isSelf": true, "platform": "macOS Desktop",
     "background": [
       {"id": "bg1", "conversationId": "v1", "label": "watch", "state": "running", "startedAt": "2026-03-01T09:59:00Z"},
       {"id": "bg2", "conversationId": "v1", "label": "broken", "state": "running"}
     ]}
  ],
  "conversations": [
    {"id": "v1", "clientId": "c1", "lane": 0, "state": "active", "laneVariant": 2, "lastPhase": "started",
     "inflightCount": 1, "lastEventAt": "2026-03-01T09:59:59.5Z", "anonymous": true},
    {"id": "v2", "clientId": "c2", "lane": 1, "state": "idle"}
  ],
  "bindings": [
    {"id": "b1", "machineId": "m-self", "kind": "folder", "label": "proj", "state": "active", "inflightCount": 1},
    {"id": "b2", "machineId": "m-other", "kind": "folder", "label": "srv", "state": "idle"}
  ],
  "links": [
    {"id": "l1", "conversationId": "v1", "bindingId": "b1", "state": "active", "lastPhase": "started"},
    {"id": "l2", "conversationId": "v2", "bindingId": "b2", "state": "idle"}
  ],
  "calls": [
    {"callId": "k1", "conversationId": "v1", "bindingId": "b1", "linkId": "l1", "op": "read", "phase": "started",
     "progressPhase": "started", "receivedAt": "2026-03-01T10:00:00Z", "lastPhaseAt": "2026-03-01T10:00:00.250+00:00",
     "tool": "observe"}
  ],
  "phaseSupport": {"acked": true, "delivered": false, "started": true}
})";

QJsonObject fixture() { return QJsonDocument::fromJson(kFixture).object(); }

// Appends a copy of one element of a list: a duplicate that is valid in every other way.
void appendCopy(QJsonObject& document, const char* list, int index) {
  QJsonArray elements = document.value(list).toArray();
  elements.append(elements.at(index));
  document.insert(list, elements);
}

FlightTime at(const char* text) { return *readInternetDateTime(QStringView(QString::fromUtf8(text))); }

const FlightTopologyNode* machineById(const FlightTopologySnapshot& snapshot, const QString& id) {
  for (const FlightTopologyNode& machine : snapshot.machines) {
    if (machine.id == id) return &machine;
  }
  return nullptr;
}

}  // namespace

TEST(RelaySnapshot, FixtureReadsIntoTheSnapshot) {
  const auto snapshot = parseTopologyDocument(fixture(), QStringLiteral("m-self"), 0);
  ASSERT_TRUE(snapshot);
  EXPECT_TRUE(snapshot->clientsKnown);
  EXPECT_EQ(snapshot->generatedAt, at("2026-03-01T10:00:00Z"));
  EXPECT_TRUE(snapshot->phaseSupportAcked);
  EXPECT_FALSE(snapshot->phaseSupportDelivered);
  EXPECT_TRUE(snapshot->phaseSupportStarted);
  EXPECT_EQ(snapshot->wirePayload, fixture());
  EXPECT_FALSE(snapshot->activeClient || snapshot->activeMachine || snapshot->activitySummary ||
               snapshot->inFlightCallCount);

  ASSERT_EQ(snapshot->clients.size(), 3u);
  const FlightTopologyNode& a = snapshot->clients[0];
  EXPECT_EQ(a.status, "已连接");
  EXPECT_EQ(a.symbol, "circle");
  EXPECT_EQ(a.trust, "user-confirmed") << "an allowed trust word wins over selfReported";
  EXPECT_EQ(a.productKey, "Client A") << "the name stands in for a missing product key";
  const FlightTopologyNode& b = snapshot->clients[1];
  EXPECT_EQ(b.status, "离线");
  EXPECT_EQ(b.trust, "verified");
  EXPECT_EQ(b.productKey, "kb");
  EXPECT_EQ(b.label, "L");
  EXPECT_EQ(b.fullName, "Client B Full");
  EXPECT_EQ(b.accountState, "inactive");
  EXPECT_EQ(snapshot->clients[2].status, "状态未知");
  EXPECT_EQ(snapshot->clients[2].online, std::nullopt);

  ASSERT_EQ(snapshot->machines.size(), 2u);
  const FlightTopologyNode& self = snapshot->machines[0];
  EXPECT_EQ(self.id, "m-self") << "this Mac comes first";
  EXPECT_TRUE(self.local);
  EXPECT_EQ(self.status, "在线");
  EXPECT_EQ(self.symbol, "desktopcomputer");
  EXPECT_EQ(self.trust, "verified");
  EXPECT_EQ(self.productKey, "");
  ASSERT_EQ(self.background.size(), 1u) << "the malformed background entry is dropped, the machine stays";
  EXPECT_EQ(self.background[0].id, "bg1");
  EXPECT_EQ(self.background[0].startedAt, at("2026-03-01T09:59:00Z"));
  EXPECT_EQ(snapshot->machines[1].symbol, "server.rack");
  EXPECT_FALSE(snapshot->machines[1].local);

  ASSERT_EQ(snapshot->conversations.size(), 2u);
  const FlightConversation& v1 = snapshot->conversations[0];
  EXPECT_EQ(v1.laneVariant, 2);
  EXPECT_EQ(v1.inflightCount, 1);
  EXPECT_EQ(v1.phaseStartedAt, at("2026-03-01T09:59:59.500Z"));
  EXPECT_TRUE(v1.anonymous);
  const FlightConversation& v2 = snapshot->conversations[1];
  EXPECT_EQ(v2.lane, 1);
  EXPECT_EQ(v2.laneVariant, 0);
  EXPECT_EQ(v2.lastPhase, std::nullopt);
  EXPECT_FALSE(v2.anonymous);

  ASSERT_EQ(snapshot->calls.size(), 1u);
  EXPECT_EQ(snapshot->calls[0].id, "k1");
  EXPECT_EQ(snapshot->calls[0].reactionTarget, "unknown");
  EXPECT_EQ(snapshot->calls[0].lastPhaseAt, at("2026-03-01T10:00:00.250Z"));
  EXPECT_EQ(snapshot->calls[0].startedAt, std::nullopt);
}

TEST(RelaySnapshot, EveryDateIsShiftedByTheServerClockOffset) {
  const auto snapshot = parseTopologyDocument(fixture(), QStringLiteral("m-self"), 2.5);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(formatInternetDateTime(snapshot->calls[0].receivedAt), "2026-03-01T10:00:02.500Z");
  EXPECT_EQ(formatInternetDateTime(*snapshot->generatedAt), "2026-03-01T10:00:02.500Z");
  EXPECT_EQ(formatInternetDateTime(*snapshot->conversations[0].phaseStartedAt), "2026-03-01T10:00:02.000Z");
  EXPECT_EQ(formatInternetDateTime(machineById(*snapshot, "m-self")->background[0].startedAt),
            "2026-03-01T09:59:02.500Z");
}

TEST(RelaySnapshot, MutatedFixtures) {
  using Check = std::function<void(const FlightTopologySnapshot&)>;
  struct Row {
    const char* what;
    std::function<void(QJsonObject&)> mutate;
    bool parses;
    Check check = nullptr;
  };
  const std::vector<Row> rows = {
      {"two machines with one id", [](QJsonObject& d) { appendCopy(d, "machines", 0); }, false},
      {"a client and a machine share an id", [](QJsonObject& d) { editJson(d, {"clients", 0, "id"}, "m-other");
                                                                  editJson(d, {"conversations", 0, "clientId"}, "m-other"); },
       true},
      {"two conversations with one id", [](QJsonObject& d) { appendCopy(d, "conversations", 1); }, false},
      {"two calls with one id", [](QJsonObject& d) { appendCopy(d, "calls", 0); }, false},
      {"foreign selfMachineId", [](QJsonObject& d) { editJson(d, {"selfMachineId"}, "m-other"); }, false},
      {"no local machine", [](QJsonObject& d) { editJson(d, {"machines", 1, "id"}, "m-gone");
                                                 removeJson(d, {"machines", 1, "isSelf"});
                                                 editJson(d, {"bindings", 0, "machineId"}, "m-gone"); },
       false},
      {"the local machine says isSelf false", [](QJsonObject& d) { editJson(d, {"machines", 1, "isSelf"}, false); }, false},
      {"another machine says isSelf true", [](QJsonObject& d) { editJson(d, {"machines", 0, "isSelf"}, true); }, false},
      {"isSelf of the wrong type is absent", [](QJsonObject& d) { editJson(d, {"machines", 1, "isSelf"}, "yes"); }, true},
      {"calls as text means no calls", [](QJsonObject& d) { editJson(d, {"calls"}, "none"); }, true,
       [](const FlightTopologySnapshot& s) { EXPECT_TRUE(s.calls.empty()); }},
      {"calls with a non-object element means no calls",
       [](QJsonObject& d) { QJsonArray calls = d.value("calls").toArray(); calls.append(3); d.insert("calls", calls); },
       true, [](const FlightTopologySnapshot& s) { EXPECT_TRUE(s.calls.empty()); }},
      {"links as text", [](QJsonObject& d) { editJson(d, {"links"}, "none"); }, false},
      {"clients missing", [](QJsonObject& d) { removeJson(d, {"clients"}); }, false},
      {"a call whose link belongs to another conversation",
       [](QJsonObject& d) { editJson(d, {"calls", 0, "conversationId"}, "v2"); }, false},
      {"a call whose link belongs to another binding", [](QJsonObject& d) { editJson(d, {"calls", 0, "bindingId"}, "b2"); },
       false},
      {"a call with an unknown link", [](QJsonObject& d) { editJson(d, {"calls", 0, "linkId"}, "l9"); }, false},
      {"a conversation of an unknown client", [](QJsonObject& d) { editJson(d, {"conversations", 1, "clientId"}, "c9"); },
       false},
      {"a binding on an unknown machine", [](QJsonObject& d) { editJson(d, {"bindings", 1, "machineId"}, "m9"); }, false},
      {"a link to an unknown binding", [](QJsonObject& d) { editJson(d, {"links", 1, "bindingId"}, "b9"); }, false},
      {"a link to an unknown conversation", [](QJsonObject& d) { editJson(d, {"links", 1, "conversationId"}, "v9"); },
       false},
      {"a required date without a zone", [](QJsonObject& d) { editJson(d, {"calls", 0, "receivedAt"}, "2026-03-01T10:00:00"); },
       false},
      {"an optional date without a zone is absent",
       [](QJsonObject& d) { editJson(d, {"conversations", 0, "lastEventAt"}, "2026-03-01T10:00:00"); }, true,
       [](const FlightTopologySnapshot& s) { EXPECT_EQ(s.conversations[0].phaseStartedAt, std::nullopt); }},
      {"generatedAt empty", [](QJsonObject& d) { editJson(d, {"generatedAt"}, ""); }, false},
      {"generatedAt without a zone", [](QJsonObject& d) { editJson(d, {"generatedAt"}, "2026-03-01T10:00:00.000"); },
       false},
      {"generatedAt as a number", [](QJsonObject& d) { editJson(d, {"generatedAt"}, 1772359200); }, false},
      {"lane with a fraction", [](QJsonObject& d) { editJson(d, {"conversations", 0, "lane"}, 1.5); }, false},
      {"lane as text", [](QJsonObject& d) { editJson(d, {"conversations", 0, "lane"}, "1"); }, false},
      {"lane written as 3.0 is the integer 3", [](QJsonObject& d) { editJson(d, {"conversations", 0, "lane"}, 3.0); },
       true, [](const FlightTopologySnapshot& s) { EXPECT_EQ(s.conversations[0].lane, 3); }},
      {"laneVariant as text falls back to 0", [](QJsonObject& d) { editJson(d, {"conversations", 0, "laneVariant"}, "2"); },
       true, [](const FlightTopologySnapshot& s) { EXPECT_EQ(s.conversations[0].laneVariant, 0); }},
      {"a client name of null", [](QJsonObject& d) { editJson(d, {"clients", 0, "name"}, QJsonValue::Null); }, false},
      {"a binding without kind", [](QJsonObject& d) { removeJson(d, {"bindings", 0, "kind"}); }, false},
      {"background that is no array means none", [](QJsonObject& d) { editJson(d, {"machines", 1, "background"}, "x"); },
       true, [](const FlightTopologySnapshot& s) { EXPECT_TRUE(machineById(s, "m-self")->background.empty()); }},
      {"phaseSupport acked as text is false",
       [](QJsonObject& d) { editJson(d, {"phaseSupport", "acked"}, "true"); }, true,
       [](const FlightTopologySnapshot& s) { EXPECT_FALSE(s.phaseSupportAcked); EXPECT_TRUE(s.phaseSupportStarted); }},
      {"an unknown trust word with selfReported true",
       [](QJsonObject& d) { editJson(d, {"clients", 1, "trust"}, "trusted"); editJson(d, {"clients", 1, "selfReported"}, true); },
       true, [](const FlightTopologySnapshot& s) { EXPECT_EQ(s.clients[1].trust, "self-reported"); }},
      {"platform of Windows", [](QJsonObject& d) { editJson(d, {"machines", 1, "platform"}, "Windows 11"); }, true,
       [](const FlightTopologySnapshot& s) { EXPECT_EQ(machineById(s, "m-self")->symbol, "laptopcomputer"); }},
      {"platform in capitals", [](QJsonObject& d) { editJson(d, {"machines", 1, "platform"}, "UBUNTU SERVER"); }, true,
       [](const FlightTopologySnapshot& s) { EXPECT_EQ(machineById(s, "m-self")->symbol, "server.rack"); }},
      {"no platform", [](QJsonObject& d) { removeJson(d, {"machines", 1, "platform"}); }, true,
       [](const FlightTopologySnapshot& s) { EXPECT_EQ(machineById(s, "m-self")->symbol, "laptopcomputer"); }},
      {"a date without fraction and one with a zone offset",
       [](QJsonObject& d) { editJson(d, {"calls", 0, "startedAt"}, "2026-03-01T18:00:00+08:00"); }, true,
       [](const FlightTopologySnapshot& s) { EXPECT_EQ(s.calls[0].startedAt, at("2026-03-01T10:00:00.000Z")); }},
  };
  for (const Row& row : rows) {
    QJsonObject document = fixture();
    row.mutate(document);
    const auto snapshot = parseTopologyDocument(document, QStringLiteral("m-self"), 0);
    EXPECT_EQ(snapshot.has_value(), row.parses) << row.what;
    if (snapshot && row.check) {
      SCOPED_TRACE(row.what);
      row.check(*snapshot);
    }
  }
}

TEST(RelaySnapshot, MachineOrder) {
  // Local first even offline; a busy machine before idle online ones whatever the names; online before
  // offline; an offline and an unknown machine keep their document order; names compare numerically.
  QJsonObject document = fixture();
  const QJsonArray machines = QJsonDocument::fromJson(R"([
    {"id": "off", "name": "Alpha offline", "online": false},
    {"id": "unknown", "name": "Aardvark unknown"},
    {"id": "alpha", "name": "Alpha", "online": true},
    {"id": "item10", "name": "item10", "online": true},
    {"id": "m-self", "name": "Zulu Mac", "online": false},
    {"id": "zeta", "name": "Zeta", "online": true},
    {"id": "item2", "name": "Item2", "online": true}
  ])").array();
  document.insert("machines", machines);
  QJsonArray bindings = document.value("bindings").toArray();
  QJsonObject busy = bindings.at(1).toObject();
  busy.insert("machineId", "zeta");
  busy.insert("inflightCount", 2);
  bindings.replace(1, busy);
  document.insert("bindings", bindings);
  const auto snapshot = parseTopologyDocument(document, QStringLiteral("m-self"), 0);
  ASSERT_TRUE(snapshot);
  QStringList order;
  for (const FlightTopologyNode& machine : snapshot->machines) order << machine.id;
  EXPECT_EQ(order, QStringList({"m-self", "zeta", "alpha", "item2", "item10", "off", "unknown"}));
}

TEST(RelaySnapshot, DateTexts) {
  struct Row {
    const char* text;
    const char* reads;  // nullptr: no date
  };
  const std::vector<Row> rows = {
      {"2026-03-01T10:00:00Z", "2026-03-01T10:00:00.000Z"},
      {"2026-03-01T10:00:00.1Z", "2026-03-01T10:00:00.100Z"},
      {"2026-03-01T10:00:00.123456Z", "2026-03-01T10:00:00.123Z"},
      {"2026-03-01T10:00:00-01:30", "2026-03-01T11:30:00.000Z"},
      {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00.000Z"},
      {"2026-03-01T10:00:00", nullptr},
      {"2026-03-01 10:00:00Z", nullptr},
      {"2026-03-01T10:00:00.Z", nullptr},
      {"2025-02-29T00:00:00Z", nullptr},
      {"2026-03-01T24:00:00Z", nullptr},
      {"2026-03-01T10:00:00+0100", nullptr},
      {"2026-03-01T10:00:00Z ", nullptr},
      {"2026-3-01T10:00:00Z", nullptr},
      {"", nullptr},
  };
  for (const Row& row : rows) {
    const auto time = readInternetDateTime(QStringView(QString::fromUtf8(row.text)));
    if (row.reads == nullptr) {
      EXPECT_FALSE(time) << row.text;
    } else {
      ASSERT_TRUE(time) << row.text;
      EXPECT_EQ(formatInternetDateTime(*time), row.reads) << row.text;
    }
  }
  EXPECT_LT(*readInternetDateTime(u"2026-03-01T10:00:00Z"), *readInternetDateTime(u"2026-03-01T10:00:00.001Z"));
}
