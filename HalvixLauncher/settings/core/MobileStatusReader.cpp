#include "settings/core/MobileStatusReader.h"

#include <chrono>

double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

MobileStatusReader::MobileStatusReader(CheckScheduler& scheduler, MobileStatusReaderView view)
    : scheduler(scheduler), view(std::move(view)), alive(std::make_shared<MobileStatusReader*>(this)) {
  if (!this->view.now) this->view.now = monotonicSeconds;
}

MobileStatusReader::~MobileStatusReader() {
  *alive = nullptr;
  if (watchdog) scheduler.cancel(*watchdog);
}

void MobileStatusReader::refresh(bool force) {
  if (!view.pageBuilt() || view.updating()) return;
  if (checking) {
    if (force) refreshPending = true;
    return;
  }
  if (!force && observedAt && view.now() - *observedAt < reuseSeconds) return;
  checking = true;
  checkTimedOut = false;
  view.show();
  const std::weak_ptr<MobileStatusReader*> weak = alive;
  watchdog = scheduler.after(watchdogSeconds, [weak] {
    auto self = weak.lock();
    if (!self || !*self) return;
    MobileStatusReader& reader = **self;
    reader.watchdog.reset();
    if (!reader.checking) return;
    reader.checkTimedOut = true;
    reader.view.show();
  });
  view.run({QStringLiteral("mobile-status")},
           [weak](std::int32_t status, const std::optional<CliReply>& reply, const QString&) {
             if (auto self = weak.lock(); self && *self) (*self)->take(status, reply);
           });
}

void MobileStatusReader::take(std::int32_t status, const std::optional<CliReply>& reply) {
  if (watchdog) scheduler.cancel(*watchdog);
  watchdog.reset();
  checking = false;
  checkTimedOut = false;
  if (status != 0) {
    mobileStatus.reset();
    observedAt.reset();
  } else {
    // Output that is not an object still counts as a read: it is reused like one.
    mobileStatus = reply ? std::optional(MobileStatus::read(*reply)) : std::nullopt;
    observedAt = view.now();
  }
  view.show();
  if (refreshPending) {
    refreshPending = false;
    refresh(true);
  }
}
