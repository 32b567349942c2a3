#include "relay/core/RelayEvents.h"

#include "relay/core/InternetDateTime.h"
#include "relay/core/JsonMembers.h"

#include <QStringList>

namespace json = relay_json;

namespace {

constexpr const char* kIdMembers[] = {"id", "callId", "conversationId", "bindingId", "linkId", "clientId", "machineId", "tool"};
constexpr const char16_t* kPhases[] = {u"received", u"dispatched", u"acked",    u"started", u"returned",
                                       u"delivered", u"error",     u"timeout", u"canceled"};
constexpr const char16_t* kOperations[] = {u"read", u"write", u"control", u"exec", u"other"};

template <std::size_t N>
bool oneOf(const std::optional<QString>& value, const char16_t* const (&allowed)[N]) {
  if (!value) return false;
  for (const char16_t* word : allowed) {
    if (*value == QStringView(word)) return true;
  }
  return false;
}

bool validEvent(const QJsonObject& event) {
  for (const char* member : kIdMembers) {
    if (!json::nonEmptyText(event, member)) return false;
  }
  if (!readJsonDate(event.value(QLatin1StringView("ts")))) return false;
  return oneOf(json::text(event, "phase"), kPhases) && oneOf(json::text(event, "op"), kOperations);
}

}  // namespace

bool validEvents(const std::vector<QJsonObject>& events) {
  for (const QJsonObject& event : events) {
    if (!validEvent(event)) return false;
  }
  return true;
}

std::optional<RelayEventsPage> readRelayEventsPage(const std::optional<QJsonObject>& body) {
  if (!body) return std::nullopt;
  auto cursor = json::nonEmptyText(*body, "cursor");
  auto events = json::objects(*body, "events");
  if (!cursor || !events || !validEvents(*events)) return std::nullopt;
  return RelayEventsPage{std::move(*cursor), std::move(*events)};
}

bool SeenEventWindow::admit(const QString& id) {
  if (seen_.contains(id)) return false;
  seen_.insert(id);
  seenOrder_.push_back(id);
  if (seenOrder_.size() > kCapacity) {
    seen_.remove(seenOrder_.front());
    seenOrder_.pop_front();
  }
  return true;
}

void SeenEventWindow::clear() {
  seen_.clear();
  seenOrder_.clear();
}

bool isReplay(const QJsonObject& event, bool draining, std::optional<FlightTime> recoveryCutoff) {
  if (!draining) return false;
  const auto time = readJsonDate(event.value(QLatin1StringView("ts")));
  return !time || !recoveryCutoff || *time <= *recoveryCutoff;
}

void deliverEvents(const RelayEventsPage& page, SeenEventWindow& seen, bool draining, std::optional<FlightTime> recoveryCutoff,
                   const std::function<bool(const QJsonObject& event, bool replay)>& deliver) {
  for (const QJsonObject& event : page.events) {
    if (!seen.admit(event.value(QLatin1StringView("id")).toString())) continue;
    if (!deliver(event, isReplay(event, draining, recoveryCutoff))) return;
  }
}
