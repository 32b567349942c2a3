#pragma once
// The pairing countdown's clock and its repeating 1 s timer. The running launcher uses the wall clock and a
// QTimer; tests give a clock they set and a ticker they step by hand.
#include <functional>
#include <memory>

class PairingTicker {
 public:
  virtual ~PairingTicker() = default;
  // Calls `tick` once a second until stopped; a running ticker starts over.
  virtual void start(std::function<void()> tick) = 0;
  virtual void stop() = 0;
  virtual bool running() const = 0;
};

struct PairingTime {
  // Seconds since the Unix epoch.
  std::function<double()> now;
  std::function<std::unique_ptr<PairingTicker>()> makeTicker;

  static PairingTime system();
};
