#pragma once

#include <atomic>
#include <chrono>

#include "platform/clock.hpp"

namespace plat::sim {

// Real time sped up by `scale` (2 = twice as fast; waits cost half the real time). All threads see one time.
class ScaledClock final : public Clock {
 public:
  explicit ScaledClock(double scale = 1.0);
  double scale() const { return scale_; }
  std::chrono::nanoseconds monotonic_now() const override;
  std::chrono::nanoseconds wall_now() const override;
  std::chrono::nanoseconds uptime() const override;
  void sleep_for(std::chrono::nanoseconds duration) override;
  std::chrono::nanoseconds to_real(std::chrono::nanoseconds duration) const override;

 private:
  std::chrono::nanoseconds elapsed() const;
  double scale_;
  std::chrono::nanoseconds real_origin_;  // steady clock at construction
  std::chrono::nanoseconds monotonic_origin_;
  std::chrono::nanoseconds wall_origin_;
  std::chrono::nanoseconds uptime_origin_;
};

// Time that moves only when someone sleeps or calls advance(): for single-threaded unit tests of deadlines.
// sleep_for returns at once after moving the time forward.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::chrono::nanoseconds wall_start = std::chrono::seconds(1'700'000'000));
  void advance(std::chrono::nanoseconds duration);
  std::chrono::nanoseconds monotonic_now() const override;
  std::chrono::nanoseconds wall_now() const override;
  std::chrono::nanoseconds uptime() const override;
  void sleep_for(std::chrono::nanoseconds duration) override;
  std::chrono::nanoseconds to_real(std::chrono::nanoseconds duration) const override;

 private:
  std::chrono::nanoseconds wall_start_;
  std::atomic<std::int64_t> elapsed_ns_{0};
};

// Scale read from HALVIX_SIM_CLOCK_SCALE (default 1); throws DescriptionError for a value that is not a
// number from 0.01 to 1000.
double clock_scale_from_environment();

}  // namespace plat::sim
