#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/sim/clocks.hpp"
#include "platform/sim/desktop.hpp"

namespace {

using namespace std::chrono_literals;
using plat::sim::ManualClock;
using plat::sim::ScaledClock;

TEST(ScaledClock, WaitsCostAFractionOfRealTime) {
  ScaledClock clock(500.0);
  auto real_start = std::chrono::steady_clock::now();
  auto virtual_start = clock.monotonic_now();
  auto wall_start = clock.wall_now();
  clock.sleep_for(50s);
  auto real_spent = std::chrono::steady_clock::now() - real_start;
  auto virtual_spent = clock.monotonic_now() - virtual_start;
  EXPECT_GE(virtual_spent, 50s);
  EXPECT_GE(clock.wall_now() - wall_start, 50s);
  // About 0.1 s; only a wait that ignored the scale comes near 50 s, however busy the machine.
  EXPECT_LT(real_spent, 50s) << "the wait did not follow the clock's scale";
  EXPECT_EQ(clock.to_real(50s), 100ms);
}

TEST(ScaledClock, UnscaledClockFollowsTheSystemClocks) {
  ScaledClock clock;
  auto system_before = std::chrono::system_clock::now().time_since_epoch();
  auto clock_wall = clock.wall_now();
  auto system_after = std::chrono::system_clock::now().time_since_epoch();
  // Read between two readings of the system clock (give or take a second of the wall clock being set meanwhile).
  EXPECT_GE(clock_wall, system_before - 1s);
  EXPECT_LE(clock_wall, system_after + 1s);
  auto before = clock.monotonic_now();
  std::this_thread::sleep_for(20ms);
  EXPECT_GE(clock.monotonic_now() - before, 20ms);
}

TEST(ManualClock, MovesOnlyWhenSleepingOrAdvanced) {
  ManualClock clock;
  auto start = clock.monotonic_now();
  auto wall = clock.wall_now();
  EXPECT_EQ(clock.monotonic_now(), start);
  clock.sleep_for(4s);
  clock.advance(250ms);
  EXPECT_EQ(clock.monotonic_now() - start, 4250ms);
  EXPECT_EQ(clock.wall_now() - wall, 4250ms);
  clock.sleep_for(-1s);
  EXPECT_EQ(clock.monotonic_now() - start, 4250ms);
}

TEST(ClockScaleFromEnvironment, AcceptsOnlySensibleScales) {
  struct Case {
    const char* text;
    double scale;  // 0: rejected
  } cases[] = {{"", 1.0}, {"10", 10.0}, {"0.5", 0.5}, {"1000", 1000.0}, {"0", 0},
               {"-2", 0}, {"fast", 0}, {"10x", 0}, {"1e9", 0},  {"nan", 0}};
  for (const auto& c : cases) {
    setenv("HALVIX_SIM_CLOCK_SCALE", c.text, 1);
    if (c.scale == 0) {
      EXPECT_THROW(plat::sim::clock_scale_from_environment(), plat::sim::DescriptionError) << c.text;
    } else {
      EXPECT_EQ(plat::sim::clock_scale_from_environment(), c.scale) << c.text;
    }
  }
  unsetenv("HALVIX_SIM_CLOCK_SCALE");
  EXPECT_EQ(plat::sim::clock_scale_from_environment(), 1.0);
}

TEST(ClockScaleFromEnvironment, EnvironmentWinsOverTheDescription) {
  setenv("HALVIX_SIM_CLOCK_SCALE", "20", 1);
  auto desktop = plat::sim::Desktop::from_json(R"({"clock": {"scale": 2}})");
  EXPECT_EQ(desktop->clock().to_real(2s), 100ms);
  unsetenv("HALVIX_SIM_CLOCK_SCALE");
  desktop = plat::sim::Desktop::from_json(R"({"clock": {"scale": 2}})");
  EXPECT_EQ(desktop->clock().to_real(2s), 1s);
}

}  // namespace
