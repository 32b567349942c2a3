#pragma once
// Paces frame captures: the first tick at once, then one every period; ticks missed while the loop was busy
// are skipped, so a slow capture is followed by one frame at the next boundary, never by a burst.
#include <chrono>

namespace halvix {

class FrameTicker {
public:
  FrameTicker(std::chrono::nanoseconds start, std::chrono::nanoseconds period);

  // True when a tick is due at `now`; taking it schedules the next one.
  bool take(std::chrono::nanoseconds now);
  // When the next tick is due.
  std::chrono::nanoseconds next() const { return next_; }

private:
  std::chrono::nanoseconds start_;
  std::chrono::nanoseconds period_;
  std::chrono::nanoseconds next_;
};

}  // namespace halvix
