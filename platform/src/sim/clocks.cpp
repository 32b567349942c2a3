#include "platform/sim/clocks.hpp"

#include <time.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/sim/desktop.hpp"

namespace plat::sim {
namespace {

std::chrono::nanoseconds read_clock(clockid_t id) {
  timespec ts{};
  clock_gettime(id, &ts);
  return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

}  // namespace

ScaledClock::ScaledClock(double scale)
    : scale_(scale),
      real_origin_(read_clock(CLOCK_MONOTONIC)),
      monotonic_origin_(real_origin_),
      wall_origin_(read_clock(CLOCK_REALTIME)),
      uptime_origin_(read_clock(CLOCK_BOOTTIME)) {}

std::chrono::nanoseconds ScaledClock::elapsed() const {
  auto real = read_clock(CLOCK_MONOTONIC) - real_origin_;
  if (scale_ == 1.0) return real;
  return std::chrono::nanoseconds(static_cast<std::int64_t>(static_cast<double>(real.count()) * scale_));
}

std::chrono::nanoseconds ScaledClock::monotonic_now() const { return monotonic_origin_ + elapsed(); }
std::chrono::nanoseconds ScaledClock::wall_now() const { return wall_origin_ + elapsed(); }
std::chrono::nanoseconds ScaledClock::uptime() const { return uptime_origin_ + elapsed(); }

void ScaledClock::sleep_for(std::chrono::nanoseconds duration) {
  if (duration <= std::chrono::nanoseconds::zero()) return;
  // Sleep towards an absolute deadline so that interrupted sleeps continue where they were.
  auto deadline = monotonic_now() + duration;
  for (auto left = duration; left > std::chrono::nanoseconds::zero(); left = deadline - monotonic_now()) {
    std::this_thread::sleep_for(to_real(left));
  }
}

std::chrono::nanoseconds ScaledClock::to_real(std::chrono::nanoseconds duration) const {
  if (scale_ == 1.0) return duration;
  return std::chrono::nanoseconds(static_cast<std::int64_t>(std::ceil(static_cast<double>(duration.count()) / scale_)));
}

ManualClock::ManualClock(std::chrono::nanoseconds wall_start) : wall_start_(wall_start) {}

void ManualClock::advance(std::chrono::nanoseconds duration) { elapsed_ns_ += duration.count(); }
std::chrono::nanoseconds ManualClock::monotonic_now() const {
  return std::chrono::seconds(1000) + std::chrono::nanoseconds(elapsed_ns_.load());
}
std::chrono::nanoseconds ManualClock::wall_now() const { return wall_start_ + std::chrono::nanoseconds(elapsed_ns_.load()); }
std::chrono::nanoseconds ManualClock::uptime() const {
  return std::chrono::seconds(3600) + std::chrono::nanoseconds(elapsed_ns_.load());
}
void ManualClock::sleep_for(std::chrono::nanoseconds duration) {
  if (duration > std::chrono::nanoseconds::zero()) advance(duration);
}
std::chrono::nanoseconds ManualClock::to_real(std::chrono::nanoseconds duration) const { return duration; }

double clock_scale_from_environment() {
  const char* text = std::getenv("HALVIX_SIM_CLOCK_SCALE");
  if (!text || !*text) return 1.0;
  char* end = nullptr;
  double scale = std::strtod(text, &end);
  if (*end != '\0' || !std::isfinite(scale) || scale < 0.01 || scale > 1000) {
    throw DescriptionError(std::string("HALVIX_SIM_CLOCK_SCALE: expected a number from 0.01 to 1000, found \"") +
                           text + "\"");
  }
  return scale;
}

}  // namespace plat::sim
