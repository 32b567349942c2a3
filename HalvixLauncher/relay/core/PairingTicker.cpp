#include "relay/core/PairingTicker.h"

#include <QDateTime>
#include <QTimer>

namespace {

class TimerTicker final : public PairingTicker {
 public:
  TimerTicker() {
    timer.setInterval(1000);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (tick) tick();
    });
  }
  void start(std::function<void()> work) override {
    tick = std::move(work);
    timer.start();
  }
  void stop() override {
    timer.stop();
    tick = nullptr;
  }
  bool running() const override { return timer.isActive(); }

 private:
  QTimer timer;
  std::function<void()> tick;
};

}  // namespace

PairingTime PairingTime::system() {
  return {[] { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; },
          [] { return std::make_unique<TimerTicker>(); }};
}
