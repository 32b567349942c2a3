#include "remote_desktop/session_runtime.hpp"

namespace halvix {

SessionRuntime::SessionRuntime() {
  try {
    for (int i = 0; i < kWorkerThreads; ++i) workers_.emplace_back([this] { run_worker(); });
  } catch (...) {
    shutdown();
    throw;
  }
}

SessionRuntime::~SessionRuntime() { shutdown(); }

void SessionRuntime::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  work_ready_.notify_one();
}

void SessionRuntime::start_blocking(std::function<void()> body) {
  std::list<BlockingThread> finished;
  {
    std::lock_guard lock(mutex_);
    // Joins threads whose task is over, so a long session does not pile up thread stacks.
    for (auto it = blocking_.begin(); it != blocking_.end();) {
      auto next = std::next(it);
      if (it->finished->load()) finished.splice(finished.end(), blocking_, it);
      it = next;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    blocking_.push_back({std::thread([body = std::move(body), done] {
                           body();
                           done->store(true);
                         }),
                         done});
  }
  for (auto& entry : finished) entry.thread.join();
}

void SessionRuntime::run_worker() {
  while (true) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [&] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    task();
  }
}

void SessionRuntime::shutdown() {
  std::list<BlockingThread> blocking;
  {
    std::lock_guard lock(mutex_);
    blocking.swap(blocking_);
  }
  for (auto& entry : blocking) entry.thread.join();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (auto& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
  workers_.clear();
}

std::unique_ptr<SessionRuntime> build_session_runtime() { return std::make_unique<SessionRuntime>(); }

}  // namespace halvix
