#include "event_stream.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace fake_relay {

EventStream::EventStream(const QJsonObject& settings, const QDateTime& start)
    : start_(start),
      rate_(settings.value("calls_per_second").toDouble()),
      span_(settings.value("span_ms").toInteger(600)),
      tool_(settings.value("tool").toString(QStringLiteral("read_file"))),
      op_(settings.value("op").toString(QStringLiteral("read"))),
      routes_(settings.value("routes").toArray()) {
  for (const QJsonValue phase : settings.value("phases").toArray()) phases_ << phase.toString();
  if (phases_.isEmpty())
    phases_ = QStringList{"received", "dispatched", "acked", "started", "returned", "delivered"};
  if (!(rate_ > 0) || routes_.isEmpty() || span_ < 0)
    throw std::runtime_error("event_stream needs calls_per_second above 0, routes and a span of 0 or more");
}

std::optional<qint64> EventStream::cursorTime(const QString& cursor) {
  if (!cursor.startsWith('t')) return std::nullopt;
  bool ok = false;
  const qint64 time = cursor.mid(1).toLongLong(&ok);
  return ok ? std::optional<qint64>(time) : std::nullopt;
}

QString EventStream::cursorAt(qint64 milliseconds) { return QStringLiteral("t%1").arg(milliseconds); }

qint64 EventStream::phaseTime(qint64 call, int phase) const {
  const double start = 1000.0 * double(call) / rate_;
  const double step = phases_.size() > 1 ? double(span_) / double(phases_.size() - 1) : 0;
  return qint64(std::llround(start + step * phase));
}

QJsonObject EventStream::event(qint64 call, int phase) const {
  const QJsonObject route = routes_.at(qsizetype(call % routes_.size())).toObject();
  QJsonObject event = route;
  const qint64 at = phaseTime(call, phase);
  event.insert("id", QStringLiteral("ev-%1-%2").arg(call).arg(phase));
  event.insert("callId", QStringLiteral("call-%1").arg(call));
  event.insert("tool", tool_);
  event.insert("op", op_);
  event.insert("phase", phases_.at(phase));
  event.insert("ts", start_.addMSecs(at).toString(Qt::ISODateWithMs));
  if (phase == phases_.size() - 1) event.insert("durationMs", double(at - phaseTime(call, 0)));
  return event;
}

QJsonArray EventStream::events(qint64 after, qint64 until) const {
  struct Due {
    qint64 at, call;
    int phase;
  };
  std::vector<Due> due;
  // Calls whose span reaches past `after` and that started by `until`.
  const qint64 first = std::max<qint64>(0, qint64(std::floor(double(after - span_) * rate_ / 1000.0)));
  const qint64 last = qint64(std::floor(double(until) * rate_ / 1000.0));
  for (qint64 call = first; call <= last; ++call) {
    for (int phase = 0; phase < phases_.size(); ++phase) {
      const qint64 at = phaseTime(call, phase);
      if (at > after && at <= until) due.push_back({at, call, phase});
    }
  }
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.at < b.at; });
  QJsonArray page;
  for (const Due& d : due) page.append(event(d.call, d.phase));
  return page;
}

qint64 EventStream::nextEventAfter(qint64 after) const {
  // The first call that starts after `after` bounds the answer; earlier calls may still have phases to come.
  qint64 next = phaseTime(qint64(std::floor(double(after) * rate_ / 1000.0)) + 2, 0);
  const qint64 first = std::max<qint64>(0, qint64(std::floor(double(after - span_) * rate_ / 1000.0)));
  for (qint64 call = first; phaseTime(call, 0) <= next; ++call) {
    for (int phase = 0; phase < phases_.size(); ++phase) {
      const qint64 at = phaseTime(call, phase);
      if (at > after) next = std::min(next, at);
    }
  }
  return next;
}

}  // namespace fake_relay
