#include "notice_delivery.hpp"

#include <algorithm>

#include "actions.hpp"
#include "desktop_impl.hpp"

namespace plat::sim {
namespace {

// The longest the thread sleeps without looking at the schedule again (real time), and without looking for the
// files that rules wait for.
constexpr auto kLongestSleep = std::chrono::milliseconds(500);
constexpr auto kFileLookInterval = std::chrono::milliseconds(50);

}  // namespace

NoticeDelivery::~NoticeDelivery() {
  {
    std::lock_guard lock(d_.mutex);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void NoticeDelivery::post(WorkspaceNotice notice) {
  if (observers_.empty()) return;
  queued_.push_back(std::move(notice));
  wake_.notify_all();
}

std::uint64_t NoticeDelivery::add_observer(WorkspaceObserver observer) {
  std::lock_guard lock(d_.mutex);
  const std::uint64_t token = ++last_token_;
  observers_.emplace(token, std::move(observer));
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  return token;
}

void NoticeDelivery::remove_observer(std::uint64_t token) {
  // From inside an observer the delivery lock is already held by this thread.
  bool from_observer = false;
  {
    std::lock_guard lock(d_.mutex);
    from_observer = std::this_thread::get_id() == thread_.get_id();
  }
  std::unique_lock<std::mutex> delivery;
  if (!from_observer) delivery = std::unique_lock(delivering_);
  std::lock_guard lock(d_.mutex);
  observers_.erase(token);
}

void NoticeDelivery::run() {
  auto lock = d_.enter();
  while (!stopping_) {
    apply_due_changes(d_);
    if (!queued_.empty()) {
      std::vector<WorkspaceNotice> batch;
      batch.swap(queued_);
      lock.unlock();
      {
        std::lock_guard delivery(delivering_);
        std::vector<std::pair<std::uint64_t, WorkspaceObserver>> observers;
        {
          std::lock_guard snapshot(d_.mutex);
          observers.assign(observers_.begin(), observers_.end());
        }
        for (const auto& notice : batch) {
          for (const auto& [token, observer] : observers) observer(notice);
        }
      }
      lock.lock();
      continue;
    }
    auto sleep = std::chrono::duration_cast<std::chrono::nanoseconds>(d_.state.file_rules_pending ? kFileLookInterval
                                                                                                   : kLongestSleep);
    if (!d_.state.schedule.empty()) {
      const double due_in_ms = std::max(0.0, d_.state.schedule.front().at_ms - d_.elapsed_ms());
      const auto due_in = d_.clock->to_real(std::chrono::nanoseconds(static_cast<std::int64_t>(due_in_ms * 1e6)));
      sleep = std::clamp(due_in + std::chrono::microseconds(100), std::chrono::nanoseconds(0), sleep);
    }
    wake_.wait_for(lock, sleep);
  }
}

WorkspaceNotices& Desktop::workspace_notices() { return impl_->notices; }

}  // namespace plat::sim

namespace plat {
namespace {

class NoNotices final : public WorkspaceNotices {
 public:
  std::uint64_t add_observer(WorkspaceObserver) override { return 0; }
  void remove_observer(std::uint64_t) override {}
};

}  // namespace

WorkspaceNotices& workspace_notices() {
  if (auto* desktop = dynamic_cast<sim::Desktop*>(&current())) return desktop->workspace_notices();
  static NoNotices none;
  return none;
}

}  // namespace plat
