#include "relay_clock.hpp"

#include <cmath>

namespace fake_relay {

RelayClock::RelayClock(std::optional<QDateTime> fixed, double scale, std::optional<QDateTime> start)
    : fixed_(std::move(fixed)),
      scale_(scale > 0 ? scale : 1),
      start_(start.value_or(QDateTime::currentDateTimeUtc())) {
  elapsed_.start();
}

QDateTime RelayClock::now() const {
  if (fixed_) return *fixed_;
  // Nanoseconds, so a high scale still moves in small steps.
  return start_.addMSecs(qint64(std::llround(double(elapsed_.nsecsElapsed()) * scale_ / 1e6)));
}

qint64 RelayClock::realMilliseconds(qint64 relayMilliseconds) const {
  return qint64(std::ceil(double(relayMilliseconds) / scale_));
}

}  // namespace fake_relay
