// The relay's events page without network: validity all or nothing, the window of seen ids, the replay flag.
#include "relay/core/InternetDateTime.h"
#include "relay/core/RelayEvents.h"

#include <gtest/gtest.h>

#include <QJsonArray>


namespace {

QJsonObject validEvent() {
  return {{"id", "e1"},         {"callId", "k1"},   {"conversationId", "v1"}, {"bindingId", "b1"},
          {"linkId", "l1"},     {"clientId", "c1"}, {"machineId", "m1"},      {"tool", "observe"},
          {"ts", "2026-03-01T10:00:00.250Z"}, {"phase", "canceled"}, {"op", "exec"}, {"extra", QJsonObject{{"ok", true}}}};
}

std::optional<RelayEventsPage> pageOf(const QJsonObject& event, const QJsonValue& cursor = "c1") {
  return readRelayEventsPage(QJsonObject{{"cursor", cursor}, {"events", QJsonArray{validEvent(), event}}});
}

}  // namespace

TEST(RelayEvents, OneInvalidEventRejectsThePage) {
  ASSERT_TRUE(pageOf(validEvent()));
  EXPECT_EQ(pageOf(validEvent())->events.at(0), validEvent()) << "other members travel with the event";
  for (const char* member : {"id", "callId", "conversationId", "bindingId", "linkId", "clientId", "machineId", "tool"}) {
    for (const QJsonValue& value : {QJsonValue(""), QJsonValue(7), QJsonValue(QJsonValue::Null)}) {
      QJsonObject event = validEvent();
      event.insert(member, value);
      EXPECT_FALSE(pageOf(event)) << member << " = " << value.toVariant().toString().toStdString();
    }
    QJsonObject event = validEvent();
    event.remove(member);
    EXPECT_FALSE(pageOf(event)) << member << " missing";
  }
  struct Row {
    const char* member;
    QJsonValue value;
    bool valid;
  };
  const std::vector<Row> rows = {
      {"ts", "2026-03-01T10:00:00Z", true},       {"ts", "2026-03-01T10:00:00", false},
      {"ts", 1772359200, false},                  {"phase", "received", true},
      {"phase", "cancelled", false},              {"phase", "Started", false},
      {"op", "other", true},                      {"op", "READ", false},
      {"op", QJsonValue(QJsonValue::Null), false},
  };
  for (const Row& row : rows) {
    QJsonObject event = validEvent();
    event.insert(row.member, row.value);
    EXPECT_EQ(pageOf(event).has_value(), row.valid) << row.member << " " << row.value.toVariant().toString().toStdString();
  }
}

TEST(RelayEvents, PageShape) {
  EXPECT_TRUE(readRelayEventsPage(QJsonObject{{"cursor", "c"}, {"events", QJsonArray{}}}));
  EXPECT_FALSE(readRelayEventsPage(QJsonObject{{"cursor", ""}, {"events", QJsonArray{}}})) << "an empty cursor";
  EXPECT_FALSE(readRelayEventsPage(QJsonObject{{"cursor", 3}, {"events", QJsonArray{}}}));
  EXPECT_FALSE(readRelayEventsPage(QJsonObject{{"events", QJsonArray{}}}));
  EXPECT_FALSE(readRelayEventsPage(QJsonObject{{"cursor", "c"}}));
  EXPECT_FALSE(readRelayEventsPage(QJsonObject{{"cursor", "c"}, {"events", QJsonArray{validEvent(), 1}}}));
  EXPECT_FALSE(readRelayEventsPage(std::nullopt));
}

TEST(RelayEvents, SeenWindowForgetsTheOldestBeyondItsCapacity) {
  SeenEventWindow window;
  EXPECT_TRUE(window.admit("first"));
  EXPECT_FALSE(window.admit("first")) << "a repeated id is skipped";
  for (std::size_t index = 0; index < SeenEventWindow::kCapacity; ++index) {
    ASSERT_TRUE(window.admit(QString::number(index)));
  }
  EXPECT_EQ(window.size(), SeenEventWindow::kCapacity);
  EXPECT_FALSE(window.admit("1"));
  EXPECT_TRUE(window.admit("first")) << "after 5000 newer ids the first one is forgotten and delivered again";
  EXPECT_TRUE(window.admit("0")) << "which in turn pushed out the next oldest";
  window.clear();
  EXPECT_TRUE(window.admit("4999"));
}

TEST(RelayEvents, ReplayFlag) {
  const auto cutoff = readInternetDateTime(u"2026-03-01T10:00:00Z");
  struct Row {
    const char* ts;
    bool draining;
    std::optional<FlightTime> cutoff;
    bool replay;
  };
  const std::vector<Row> rows = {
      {"2026-03-01T10:00:00Z", true, cutoff, true},
      {"2026-03-01T10:00:00.000+00:00", true, cutoff, true},
      {"2026-03-01T10:00:00.001Z", true, cutoff, false},
      {"2026-03-01T09:59:59.999Z", true, cutoff, true},
      {"not a time", true, cutoff, true},
      {"2026-03-01T11:00:00Z", true, std::nullopt, true},
      {"2026-03-01T09:00:00Z", false, cutoff, false},
  };
  for (const Row& row : rows) {
    QJsonObject event = validEvent();
    event.insert("ts", row.ts);
    EXPECT_EQ(isReplay(event, row.draining, row.cutoff), row.replay) << row.ts << (row.draining ? " draining" : "");
  }
}
