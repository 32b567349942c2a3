// The call phase tracker: which observations it accepts, what it answers per key, what it forgets.
#include <gtest/gtest.h>

#include "relay/core/FlightPhaseTracker.h"

namespace {

struct Observation {
  const char* call;
  const char* phase;
  FlightTime at;
  const char* failedAt = nullptr;
  bool supportsDelivered = true;
};

std::optional<FlightPhaseTracker::Update> observe(FlightPhaseTracker& tracker, const Observation& o,
                                                  const char* key = "conv")
{
  const std::optional<QString> failedAt = o.failedAt ? std::optional(QString::fromLatin1(o.failedAt)) : std::nullopt;
  return tracker.apply(QString::fromLatin1(key), QString::fromLatin1(o.call), QString::fromLatin1(o.phase), o.at,
                       failedAt, o.supportsDelivered);
}

TEST(FlightPhaseTracker, AcceptsOrRefusesTheLastObservation)
{
  const struct {
    const char* name;
    std::vector<Observation> before;  // all accepted
    Observation last;
    bool accepted;
    const char* storedPhase;  // the call's phase afterwards
    std::optional<QString> storedPrevious;
  } rows[] = {
      {"unknown word", {}, {"c", "queued", 1}, false, nullptr, std::nullopt},
      {"capitalised phase", {}, {"c", "Received", 1}, false, nullptr, std::nullopt},
      {"delivered the relay does not report", {}, {"c", "delivered", 1, nullptr, false}, false, nullptr,
       std::nullopt},
      {"request is received", {}, {"c", "request", 1}, true, "received", std::nullopt},
      {"response is returned", {{"c", "received", 1}}, {"c", "response", 2}, true, "returned", "received"},
      {"lower rank refused", {{"c", "received", 1}, {"c", "started", 2}}, {"c", "acked", 3}, false, "started",
       "received"},
      {"same phase later accepted", {{"c", "received", 1}, {"c", "started", 2}}, {"c", "started", 3}, true,
       "started", "started"},
      {"equal time accepted", {{"c", "received", 5}}, {"c", "dispatched", 5}, true, "dispatched", "received"},
      {"earlier time refused despite higher rank", {{"c", "received", 5}}, {"c", "started", 4}, false, "received",
       std::nullopt},
      {"returned then error", {{"c", "received", 1}, {"c", "returned", 2}}, {"c", "error", 3, "machine"}, true,
       "error", "returned"},
      {"returned then delivered", {{"c", "received", 1}, {"c", "returned", 2}}, {"c", "delivered", 3}, true,
       "delivered", "returned"},
      {"returned refuses timeout", {{"c", "received", 1}, {"c", "returned", 2}}, {"c", "timeout", 3}, false,
       "returned", "received"},
      {"error refuses everything", {{"c", "received", 1}, {"c", "error", 2}}, {"c", "delivered", 3}, false,
       "error", "received"},
      {"delivered refuses everything", {{"c", "received", 1}, {"c", "delivered", 2}}, {"c", "error", 3}, false,
       "delivered", "received"},
      {"timeout revives to any phase", {{"c", "received", 1}, {"c", "acked", 2}, {"c", "timeout", 3}},
       {"c", "received", 4}, true, "received", "acked"},
      {"canceled revives too", {{"c", "started", 1}, {"c", "canceled", 2}}, {"c", "dispatched", 3}, true,
       "dispatched", "started"},
  };
  for (const auto& row : rows) {
    FlightPhaseTracker tracker;
    for (const Observation& o : row.before)
      ASSERT_TRUE(observe(tracker, o)) << row.name;
    const auto before = tracker.call("conv", "c");
    const auto update = observe(tracker, row.last);
    EXPECT_EQ(update.has_value(), row.accepted) << row.name;
    const auto stored = tracker.call("conv", "c");
    if (!row.storedPhase) {
      EXPECT_FALSE(stored) << row.name;
      EXPECT_EQ(tracker.keyCount(), 0) << row.name;
      continue;
    }
    ASSERT_TRUE(stored) << row.name;
    EXPECT_EQ(stored->phase, QString::fromLatin1(row.storedPhase)) << row.name;
    EXPECT_EQ(stored->previousPhase, row.storedPrevious) << row.name;
    if (!row.accepted) {
      EXPECT_EQ(stored, before) << row.name << ": a refusal changes nothing";
    }
  }
}

TEST(FlightPhaseTracker, RemembersStartTimesAndFailurePlace)
{
  FlightPhaseTracker tracker;
  observe(tracker, {"c", "dispatched", 10});
  observe(tracker, {"c", "started", 12});
  observe(tracker, {"c", "started", 15, "machine"});
  const auto update = observe(tracker, {"c", "started", 16});
  ASSERT_TRUE(update);
  EXPECT_EQ(update->started, 10);
  EXPECT_EQ(update->executionStartedAt, 12.0);  // the first "started" only
  EXPECT_EQ(update->failedAt, std::nullopt);  // replaced by the latest observation, absent included
  EXPECT_EQ(update->previousPhase, QStringLiteral("started"));
  EXPECT_FALSE(update->firstObservation);
  EXPECT_TRUE(observe(tracker, {"d", "received", 17})->firstObservation);
}

TEST(FlightPhaseTracker, AnswersForTheEarliestCallInFlight)
{
  FlightPhaseTracker tracker;
  observe(tracker, {"late", "received", 20});
  auto update = observe(tracker, {"early", "dispatched", 10});
  ASSERT_TRUE(update);
  EXPECT_EQ(update->phase, QStringLiteral("dispatched"));
  EXPECT_EQ(update->started, 10);
  EXPECT_EQ(update->inflightCount, 2);

  update = observe(tracker, {"early", "timeout", 21});  // stopped observing, still counted in flight
  EXPECT_EQ(update->phase, QStringLiteral("timeout"));
  EXPECT_EQ(update->inflightCount, 2);

  update = observe(tracker, {"early", "returned", 22});
  EXPECT_EQ(update->phase, QStringLiteral("received"));  // the other call now represents the key
  EXPECT_EQ(update->inflightCount, 1);

  update = observe(tracker, {"late", "error", 23, "relay"});
  EXPECT_EQ(update->phase, QStringLiteral("error"));  // nothing in flight: the call just stored
  EXPECT_EQ(update->failedAt, QStringLiteral("relay"));
  EXPECT_EQ(update->inflightCount, 0);
}

TEST(FlightPhaseTracker, KeyLimitEvictsOldestFinishedCall)
{
  FlightPhaseTracker tracker;
  // 256 calls: the first two finished (the second one longest ago), the rest in flight.
  observe(tracker, {"done-a", "received", 1});
  observe(tracker, {"done-b", "received", 1});
  observe(tracker, {"done-b", "returned", 2});
  observe(tracker, {"done-a", "returned", 3});
  for (int i = 2; i < 256; ++i)
    observe(tracker, {qPrintable(QString::number(i)), "received", 4});
  ASSERT_EQ(tracker.callCount("conv"), 256);

  observe(tracker, {"257th", "received", 5});
  EXPECT_EQ(tracker.callCount("conv"), 256);
  EXPECT_FALSE(tracker.call("conv", "done-b"));
  EXPECT_TRUE(tracker.call("conv", "done-a"));

  observe(tracker, {"258th", "received", 5});
  observe(tracker, {"259th", "received", 5});  // no finished call left to evict
  EXPECT_EQ(tracker.callCount("conv"), 257);
}

TEST(FlightPhaseTracker, ReconcileKeepsFinishedListedAndFreshCalls)
{
  FlightPhaseTracker tracker;
  observe(tracker, {"finished", "received", 1});
  observe(tracker, {"finished", "returned", 2});
  observe(tracker, {"listed", "started", 3});
  observe(tracker, {"fresh", "received", 11});
  observe(tracker, {"gone", "acked", 10});  // touched exactly at the snapshot's time: forgotten
  observe(tracker, {"only", "received", 4}, "other-conv");

  tracker.reconcile({QStringLiteral("listed")}, 10);
  EXPECT_TRUE(tracker.call("conv", "finished"));
  EXPECT_TRUE(tracker.call("conv", "listed"));
  EXPECT_TRUE(tracker.call("conv", "fresh"));
  EXPECT_FALSE(tracker.call("conv", "gone"));
  EXPECT_EQ(tracker.callCount("other-conv"), 0);
  EXPECT_EQ(tracker.keyCount(), 1);  // a key left without calls is dropped

  // A late event about the finished call is still refused.
  EXPECT_FALSE(observe(tracker, {"finished", "started", 12}));

  tracker.reconcile({}, 100);
  EXPECT_EQ(tracker.callCount("conv"), 1);  // only the finished call
  tracker.reset();
  EXPECT_EQ(tracker.keyCount(), 0);
}

TEST(FlightPhaseTracker, TablesStayBoundedOverALongRun)
{
  FlightPhaseTracker tracker;
  // Calls that never finish under one key: the hard cap holds.
  for (int i = 0; i < 3000; ++i)
    observe(tracker, {qPrintable(QString::number(i)), "timeout", double(i)}, "stuck");
  EXPECT_EQ(tracker.callCount("stuck"), FlightPhaseTracker::kHardCallsPerKey);
  EXPECT_TRUE(tracker.call("stuck", "2999"));
  EXPECT_FALSE(tracker.call("stuck", "0"));  // the least recently updated went first

  // 100,000 distinct calls over many keys.
  for (int i = 0; i < 100000; ++i) {
    const QByteArray key = "k" + QByteArray::number(i % 20000);
    const QByteArray call = "call" + QByteArray::number(i);
    observe(tracker, {call.constData(), "received", 5000.0 + i}, key.constData());
    observe(tracker, {call.constData(), "returned", 5000.5 + i}, key.constData());
  }
  EXPECT_LE(tracker.keyCount(), FlightPhaseTracker::kMaxKeys);
  EXPECT_TRUE(tracker.call("k19999", "call99999"));  // the latest key stays
}

}  // namespace
