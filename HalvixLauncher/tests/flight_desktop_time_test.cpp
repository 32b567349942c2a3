// The flight home's time on the desktop's clock: what the page reads as now, and the real time its delays take,
// follow the simulated desktop's clock (HALVIX_SIM_CLOCK_SCALE), so at a sped-up clock its rows and windows age
// at the rate a relay on the same scale dates its calls.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

#include "KitTestSupport.h"
#include "home/FlightHomeController.h"
#include "home/core/FlightDesktopTime.h"
#include "platform/platform.hpp"
#include "platform/sim/clocks.hpp"
#include "platform/sim/desktop.hpp"
#include "support/RecordingAreas.h"

namespace {

// Keeps the real delays and the work handed to it.
class RecordingQueue : public FlightScheduler {
 public:
  void after(double seconds, std::function<void()> work) override {
    delays.push_back(seconds);
    works.push_back(std::move(work));
  }
  std::vector<double> delays;
  std::vector<std::function<void()>> works;
};

TEST(DesktopFlightTime, TheClockReadsTheDesktopsWallAndMonotonicTime) {
  plat::sim::ManualClock desktop(std::chrono::seconds(1'772'359'200));
  const DesktopFlightClock clock(&desktop);
  const double monotonic = clock.monotonicNow();
  EXPECT_DOUBLE_EQ(clock.wallNow(), 1'772'359'200);
  desktop.advance(std::chrono::seconds(90));
  EXPECT_DOUBLE_EQ(clock.wallNow(), 1'772'359'290);
  EXPECT_DOUBLE_EQ(clock.monotonicNow() - monotonic, 90);
}

TEST(DesktopFlightTime, DelaysTakeTheRealTimeOfTheDesktopsScale) {
  const struct {
    double scale, delay, real;
  } cases[] = {{1, 8, 8}, {200, 60, 0.3}, {200, 8, 0.04}, {0.5, 3, 6}, {200, 0, 0}, {200, -2, 0}};
  for (const auto& c : cases) {
    plat::sim::ScaledClock desktop(c.scale);
    RecordingQueue queue;
    bool ran = false;
    DesktopFlightScheduler(&desktop, queue).after(c.delay, [&] { ran = true; });
    ASSERT_EQ(queue.delays.size(), 1u);
    EXPECT_NEAR(queue.delays[0], c.real, 1e-9) << "scale " << c.scale << ", delay " << c.delay;
    queue.works[0]();
    EXPECT_TRUE(ran) << "the work itself is handed on";
  }
}

class DesktopFlightHome : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ensureApplication(); }
  ~DesktopFlightHome() override { plat::install(plat::sim::Desktop::from_json("{}")); }
};

// The home page the launcher builds dates and ages on the installed desktop's clock: a folder write of the
// desktop's now counts as recent, and stops counting once the desktop's time (not the machine's) passes its
// window. A page on the machine's clock would refuse a write dated years away, or keep it recent.
TEST_F(DesktopFlightHome, TheLaunchersHomePageAgesOnTheDesktopsClock) {
  const auto desktop = std::make_shared<plat::sim::ManualClock>(std::chrono::seconds(1'700'000'000));
  plat::sim::Desktop::Options options;
  options.clock = desktop;
  plat::install(plat::sim::Desktop::from_json("{}", options));
  testing_support::LauncherRig rig;
  FlightHomeController home(*rig.launcher);
  const std::unique_ptr<QWidget> page(home.makeFlightHome(nullptr));
  ASSERT_NE(home.page(), nullptr);
  FlightTopologyModel& diagram = home.page()->model().topology();

  diagram.recordCompletedWrite(QStringLiteral("b1"), QStringLiteral("k1"), 1'700'000'000);
  EXPECT_EQ(diagram.recentWriteCount(QStringLiteral("b1")), 1);
  desktop->advance(std::chrono::seconds(int(FlightTopologyModel::kWriteWindow) + 1));
  EXPECT_EQ(diagram.recentWriteCount(QStringLiteral("b1")), 0);
}

}  // namespace
