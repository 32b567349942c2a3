#include "home/core/FlightDesktopTime.h"

#include <chrono>
#include <cstdint>

#include "platform/platform.hpp"

namespace {

double seconds(std::chrono::nanoseconds duration) { return std::chrono::duration<double>(duration).count(); }

const plat::Clock& clockOr(const plat::Clock* clock) { return clock ? *clock : plat::current().clock(); }

}  // namespace

double DesktopFlightClock::wallNow() const { return seconds(clockOr(clock_).wall_now()); }

double DesktopFlightClock::monotonicNow() const { return seconds(clockOr(clock_).monotonic_now()); }

void DesktopFlightScheduler::after(double delay, std::function<void()> work) {
  const auto desktop = std::chrono::nanoseconds(static_cast<std::int64_t>(delay > 0 ? delay * 1e9 : 0));
  queue_.after(seconds(clockOr(clock_).to_real(desktop)), std::move(work));
}

DesktopFlightClock& desktopFlightClock() {
  static DesktopFlightClock clock;
  return clock;
}

DesktopFlightScheduler& desktopFlightScheduler() {
  static DesktopFlightScheduler scheduler;
  return scheduler;
}
