// One page of the relay's call events on any bytes: the page check, the delivery through the window of seen
// ids, and the delivered events through the phase trackers as the flight home applies them. The first byte
// holds the stream's state (draining an expired cursor; a recovery cutoff; delivered phases supported).
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "relay/core/FlightPhaseTracker.h"
#include "relay/core/InternetDateTime.h"
#include "relay/core/RelayEvents.h"

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "events page: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool draining = data[0] & 1;
  const std::optional<FlightTime> cutoff =
      data[0] & 2 ? std::optional<FlightTime>(1772359200) : std::nullopt;  // 2026-03-01T10:00:00Z
  const bool supportsDelivered = data[0] & 4;
  const QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  std::optional<QJsonObject> object;
  if (error.error == QJsonParseError::NoError && document.isObject()) object = document.object();

  const auto page = readRelayEventsPage(object);
  if (!page) return 0;
  if (page->cursor.isEmpty()) fail("an accepted page without a cursor");

  SeenEventWindow seen;
  QSet<QString> delivered;
  FlightPhaseTracker conversations, links;
  deliverEvents(*page, seen, draining, cutoff, [&](const QJsonObject& event, bool replay) {
    const QString id = event.value(QStringLiteral("id")).toString();
    if (delivered.contains(id)) fail("an event id delivered twice");
    if (replay && !draining) fail("a replay outside draining");
    delivered.insert(id);
    const QString conversationId = event.value(QStringLiteral("conversationId")).toString();
    const QString callId = event.value(QStringLiteral("callId")).toString();
    const QString phase = event.value(QStringLiteral("phase")).toString();
    const auto at = readJsonDate(event.value(QStringLiteral("ts")));
    if (!at) fail("an accepted event without a time");
    const QJsonValue failedValue = event.value(QStringLiteral("failedAt"));
    const std::optional<QString> failedAt =
        failedValue.isString() ? std::optional<QString>(failedValue.toString()) : std::nullopt;
    for (FlightPhaseTracker* tracker : {&conversations, &links}) {
      const QString key = tracker == &links ? event.value(QStringLiteral("linkId")).toString() : conversationId;
      const auto update = tracker->apply(key, callId, phase, *at, failedAt, supportsDelivered);
      if (update && update->inflightCount < 0) fail("a negative count of calls in flight");
    }
    return true;
  });
  if (static_cast<std::size_t>(delivered.size()) > page->events.size()) fail("more delivered than the page held");
  return 0;
}
