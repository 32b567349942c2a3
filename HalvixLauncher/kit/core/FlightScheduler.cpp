#include "kit/core/FlightScheduler.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

class MainQueueScheduler final : public FlightScheduler {
 public:
  void after(double seconds, std::function<void()> work) override {
    const int ms = static_cast<int>(std::ceil(std::max(0.0, seconds) * 1000));
    // The application as context: the timer dies with the event loop, never runs after it.
    QTimer::singleShot(ms, QCoreApplication::instance(), std::move(work));
  }
};

}  // namespace

FlightScheduler& FlightScheduler::mainQueue() {
  static MainQueueScheduler scheduler;
  return scheduler;
}
