#include "settings/core/CheckScheduler.h"

#include "shell/core/MainQueue.h"

#include "platform/platform.hpp"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <thread>

namespace {

class StandardScheduler final : public CheckScheduler {
 public:
  explicit StandardScheduler(plat::Clock& clock) : clock(clock) {}
  ~StandardScheduler() override {
    for (QTimer* timer : timers) delete timer;
  }

  void background(Work work) override {
    std::thread([work = std::move(work)] {
      auto continuation = work();
      postToMainQueue(std::move(continuation));
    }).detach();
  }

  TimerId after(double seconds, std::function<void()> fire) override { return start(seconds, false, std::move(fire)); }
  TimerId every(double seconds, std::function<void()> fire) override { return start(seconds, true, std::move(fire)); }

  // Stopped at once: the deferred deletion may come late (or, outside the application's loop, never), and the
  // timer's slot must not run after its scheduler is gone.
  void cancel(TimerId id) override {
    if (QTimer* timer = timers.take(id)) {
      timer->stop();
      timer->deleteLater();
    }
  }

 private:
  TimerId start(double seconds, bool repeating, std::function<void()> fire) {
    const TimerId id = ++lastId;
    auto* timer = new QTimer;
    timer->setSingleShot(!repeating);
    // Desktop time: a sped-up simulated clock shortens the real wait alike.
    const auto real = clock.to_real(std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9)));
    timer->setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(real));
    QObject::connect(timer, &QTimer::timeout, [this, id, repeating, fire = std::move(fire)] {
      if (!repeating) cancel(id);
      fire();
    });
    timers.insert(id, timer);
    timer->start();
    return id;
  }

  plat::Clock& clock;
  QHash<TimerId, QTimer*> timers;
  TimerId lastId = 0;
};

}  // namespace

std::unique_ptr<CheckScheduler> CheckScheduler::standard() {
  return std::make_unique<StandardScheduler>(plat::current().clock());
}
