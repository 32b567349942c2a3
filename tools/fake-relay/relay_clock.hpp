#pragma once
// The fake relay's clock: fixed (the scenario's "now"), or the wall clock from a start, running `scale` times as
// fast as real time so that a fast stream of calls still carries plausible, advancing times. Waits the relay
// makes in its own time (a long poll held until the next event) cost 1/scale of that in real time.
#include <QDateTime>
#include <QElapsedTimer>

#include <optional>

namespace fake_relay {

class RelayClock {
 public:
  // `start`: what the clock reads now (default: the wall clock). Scales at or below 0 count as 1.
  RelayClock(std::optional<QDateTime> fixed, double scale, std::optional<QDateTime> start);

  QDateTime now() const;
  // Real milliseconds that `relayMilliseconds` of this clock take, rounded up so a wait never ends early.
  qint64 realMilliseconds(qint64 relayMilliseconds) const;

 private:
  std::optional<QDateTime> fixed_;
  double scale_;
  QDateTime start_;
  QElapsedTimer elapsed_;
};

}  // namespace fake_relay
