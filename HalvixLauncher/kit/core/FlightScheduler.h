#pragma once
// One-shot delayed work on the main thread: the overlays' fades, the flight home's link expiries and settle
// timers. The work never keeps its target alive; it checks on arrival that its target still exists. Tests give a
// manual scheduler and run the due work by hand.
#include <functional>

class FlightScheduler {
 public:
  virtual ~FlightScheduler() = default;
  // Runs `work` on the main thread after `seconds` (0 or less: at the next turn of the event loop).
  virtual void after(double seconds, std::function<void()> work) = 0;

  // The main queue's timers.
  static FlightScheduler& mainQueue();
};
