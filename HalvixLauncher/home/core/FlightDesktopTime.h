#pragma once
// The flight home's time on the desktop's clock: under a sped-up simulated clock (HALVIX_SIM_CLOCK_SCALE) the
// page's rows age, its phases settle and its relay client's intervals pass at the rate the desktop's time runs,
// the rate a relay fed from the same clock dates its calls at.
#include "kit/core/FlightScheduler.h"
#include "relay/core/FlightClock.h"

namespace plat {
class Clock;
}

// Without a clock of their own, both read the platform's at each call, so a platform installed later counts.
class DesktopFlightClock final : public FlightClock {
 public:
  explicit DesktopFlightClock(const plat::Clock* clock = nullptr) : clock_(clock) {}
  double wallNow() const override;
  double monotonicNow() const override;

 private:
  const plat::Clock* clock_;
};

// Delays in desktop time, handed to `queue` as the real time they take.
class DesktopFlightScheduler final : public FlightScheduler {
 public:
  explicit DesktopFlightScheduler(const plat::Clock* clock = nullptr,
                                  FlightScheduler& queue = FlightScheduler::mainQueue())
      : clock_(clock), queue_(queue) {}
  void after(double seconds, std::function<void()> work) override;

 private:
  const plat::Clock* clock_;
  FlightScheduler& queue_;
};

// Both on the platform's clock, alive for the whole process.
DesktopFlightClock& desktopFlightClock();
DesktopFlightScheduler& desktopFlightScheduler();
