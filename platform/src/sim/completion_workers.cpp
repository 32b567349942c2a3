#include "completion_workers.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace plat::sim {
namespace {

class CompletionWorkers {
 public:
  void run(std::function<void()> job) {
    std::unique_lock lock(mutex_);
    jobs_.push_back(std::move(job));
    if (idle_ >= jobs_.size()) {
      lock.unlock();
      ready_.notify_one();
      return;
    }
    lock.unlock();
    std::thread([this] { serve(); }).detach();
  }

 private:
  void serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ++idle_;
      ready_.wait(lock, [this] { return !jobs_.empty(); });
      --idle_;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      job = nullptr;  // release what the job captured before waiting again
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  std::size_t idle_ = 0;  // workers waiting for a job
};

}  // namespace

void run_on_completion_worker(std::function<void()> job) {
  // Never destroyed: detached workers may still wait on it while the process exits.
  static auto* workers = new CompletionWorkers;
  workers->run(std::move(job));
}

}  // namespace plat::sim
