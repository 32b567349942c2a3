#pragma once
// Where the permission checks run their slow work and their timers. The launcher's scheduler runs work on a
// background thread and hands its continuation to the main queue, with main-thread timers; tests replace it with
// one they step by hand.
#include <functional>
#include <memory>

class CheckScheduler {
 public:
  using Work = std::function<std::function<void()>()>;
  using TimerId = int;

  virtual ~CheckScheduler() = default;
  // Runs `work` off the main thread; what it returns runs afterwards on the main thread.
  virtual void background(Work work) = 0;
  // A one-shot timer on the main thread; cancelling an id that already fired does nothing.
  virtual TimerId after(double seconds, std::function<void()> fire) = 0;
  // A repeating timer on the main thread.
  virtual TimerId every(double seconds, std::function<void()> fire) = 0;
  virtual void cancel(TimerId id) = 0;

  // Background threads and Qt timers running on the platform clock's time, for the running launcher.
  static std::unique_ptr<CheckScheduler> standard();
};
