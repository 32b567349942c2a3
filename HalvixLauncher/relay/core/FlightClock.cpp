#include "relay/core/FlightClock.h"

#include <chrono>

namespace {

class SystemFlightClock final : public FlightClock {
 public:
  double wallNow() const override {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  }
  double monotonicNow() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
};

}  // namespace

FlightClock& FlightClock::system() {
  static SystemFlightClock clock;
  return clock;
}
