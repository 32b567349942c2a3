#pragma once
// Reads the development-environment inventory: one read at a time, a successful one reused for 300 s on the
// monotonic clock unless forced, at most one forced repeat queued behind a running read, and a 12 s watchdog
// that only marks the read as unfinished (its late reply is still applied).
#include "settings/core/CheckScheduler.h"
#include "settings/core/MobileStatusRules.h"
#include "settings/core/CliRun.h"

#include <functional>
#include <memory>

struct MobileStatusReaderView {
  CliRun run;
  // False until the settings page's rows exist.
  std::function<bool()> pageBuilt = [] { return true; };
  std::function<bool()> updating = [] { return false; };
  std::function<void()> show = [] {};
  // Seconds on a monotonic clock.
  std::function<double()> now;
};

class MobileStatusReader {
 public:
  static constexpr double watchdogSeconds = 12.0;
  static constexpr double reuseSeconds = 300.0;

  MobileStatusReader(CheckScheduler& scheduler, MobileStatusReaderView view);
  ~MobileStatusReader();

  void refresh(bool force);

  std::optional<MobileStatus> mobileStatus;
  std::optional<double> observedAt;
  bool checking = false, checkTimedOut = false, refreshPending = false;

 private:
  void take(std::int32_t status, const std::optional<CliReply>& reply);

  CheckScheduler& scheduler;
  MobileStatusReaderView view;
  std::optional<CheckScheduler::TimerId> watchdog;
  std::shared_ptr<MobileStatusReader*> alive;
};

// The monotonic clock the launcher uses.
double monotonicSeconds();
