#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sim/desktop.hpp"
#include "platform/workspace_notices.hpp"

namespace plat::sim {

// The workspace's activation and termination notices. Once someone observes them, a thread of the desktop's own
// delivers them outside the desktop's lock and also applies timed changes when they fall due (and rules whose
// file appeared), so an application the description starts or quits later is announced without any call coming
// in. Each notice goes to the observers in the order they registered.
class NoticeDelivery final : public WorkspaceNotices {
 public:
  explicit NoticeDelivery(Desktop::Impl& desktop) : d_(desktop) {}
  ~NoticeDelivery() override;
  NoticeDelivery(const NoticeDelivery&) = delete;
  NoticeDelivery& operator=(const NoticeDelivery&) = delete;

  // Queues a notice for the observers (none: dropped). Call with the desktop's lock held.
  void post(WorkspaceNotice notice);
  // The schedule changed: the thread works out its next wake-up again. Call with the desktop's lock held.
  void schedule_changed() { wake_.notify_all(); }

  // Call without the desktop's lock.
  std::uint64_t add_observer(WorkspaceObserver observer) override;
  void remove_observer(std::uint64_t token) override;

 private:
  void run();

  Desktop::Impl& d_;
  std::condition_variable wake_;  // waits with the desktop's mutex
  std::vector<WorkspaceNotice> queued_;
  std::map<std::uint64_t, WorkspaceObserver> observers_;
  std::uint64_t last_token_ = 0;
  bool stopping_ = false;
  // Held while observers are called, so a removal waits for a call in progress.
  std::mutex delivering_;
  std::thread thread_;
};

}  // namespace plat::sim
