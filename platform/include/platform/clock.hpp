#pragma once

#include <chrono>

namespace plat {

// Every wait and deadline goes through this clock, so tests can run time faster than real time.
// All values are durations of this clock's time (which may run faster than real time).
class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time since an arbitrary origin; never goes back.
  virtual std::chrono::nanoseconds monotonic_now() const = 0;
  // Wall-clock time since the Unix epoch (negative before it).
  virtual std::chrono::nanoseconds wall_now() const = 0;
  // Time since the machine booted.
  virtual std::chrono::nanoseconds uptime() const = 0;
  // Sleeps the whole duration (interrupted sleeps continue).
  virtual void sleep_for(std::chrono::nanoseconds duration) = 0;
  // The real time that `duration` of this clock takes: for timed waits on condition variables.
  virtual std::chrono::nanoseconds to_real(std::chrono::nanoseconds duration) const = 0;
};

}  // namespace plat
