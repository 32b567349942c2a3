#pragma once
// The relay client's and the flight pages' view of time: the wall clock (relay times, offsets) and a
// monotonic clock (intervals, back-offs, round trips), so that a wall-clock step cannot stall polling.
// Tests give their own clock and step it.
class FlightClock {
 public:
  virtual ~FlightClock() = default;
  // Seconds since the Unix epoch.
  virtual double wallNow() const = 0;
  // Seconds since an arbitrary origin; never goes back.
  virtual double monotonicNow() const = 0;

  // The system's clocks.
  static FlightClock& system();
};
