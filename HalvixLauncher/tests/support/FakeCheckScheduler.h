#pragma once
// A check scheduler stepped by hand: background work waits until the test runs it, timers fire when the test
// advances the clock.
#include "settings/core/CheckScheduler.h"

#include <deque>
#include <map>

namespace testing_support {

class FakeCheckScheduler final : public CheckScheduler {
 public:
  void background(Work work) override { queued.push_back(std::move(work)); }
  TimerId after(double seconds, std::function<void()> fire) override { return add(seconds, false, std::move(fire)); }
  TimerId every(double seconds, std::function<void()> fire) override { return add(seconds, true, std::move(fire)); }
  void cancel(TimerId id) override { timers.erase(id); }

  std::size_t pendingWork() const { return queued.size(); }
  // Runs the oldest background work and its continuation.
  void finishOne() {
    auto work = std::move(queued.front());
    queued.pop_front();
    work()();
  }
  // Runs the oldest background work now but holds its continuation back until `deliver`.
  std::function<void()> runHeld() {
    auto work = std::move(queued.front());
    queued.pop_front();
    return work();
  }
  void finishAll() {
    while (!queued.empty()) finishOne();
  }
  std::size_t activeTimers() const { return timers.size(); }
  // Seconds since the scheduler was made, as far as the test advanced it.
  double time() const { return now; }
  // Moves the clock on and fires what falls due, in order.
  void advance(double seconds) {
    const double until = now + seconds;
    for (;;) {
      auto due = timers.end();
      for (auto it = timers.begin(); it != timers.end(); ++it) {
        if (it->second.due <= until && (due == timers.end() || it->second.due < due->second.due)) due = it;
      }
      if (due == timers.end()) break;
      now = due->second.due;
      auto fire = due->second.fire;
      if (due->second.period > 0) {
        due->second.due += due->second.period;
      } else {
        timers.erase(due);
      }
      fire();
    }
    now = until;
  }

 private:
  struct Timer {
    double due, period;
    std::function<void()> fire;
  };
  TimerId add(double seconds, bool repeating, std::function<void()> fire) {
    timers[++lastId] = Timer{now + seconds, repeating ? seconds : 0.0, std::move(fire)};
    return lastId;
  }
  std::deque<Work> queued;
  std::map<TimerId, Timer> timers;
  TimerId lastId = 0;
  double now = 0;
};

}  // namespace testing_support
