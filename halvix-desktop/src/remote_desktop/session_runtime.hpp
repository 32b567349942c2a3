#pragma once
// The runtime a remote-desktop session runs on: two worker threads for short tasks and a pool of blocking
// threads for work that may take long (frame captures). Shutting it down waits for both.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace halvix {

class SessionRuntime {
 public:
  static constexpr int kWorkerThreads = 2;

  // Starts the worker threads; throws std::system_error when one cannot be created.
  SessionRuntime();
  SessionRuntime(const SessionRuntime&) = delete;
  SessionRuntime& operator=(const SessionRuntime&) = delete;
  ~SessionRuntime();

  // Runs a short task on one of the workers.
  void spawn(std::function<void()> task);

  // Runs `work` on a thread of the blocking pool; the future carries its result or its exception.
  template <typename Work>
  auto spawn_blocking(Work work) -> std::future<std::invoke_result_t<Work>> {
    auto task = std::make_shared<std::packaged_task<std::invoke_result_t<Work>()>>(std::move(work));
    auto result = task->get_future();
    start_blocking([task] { (*task)(); });
    return result;
  }

  // Waits for every blocking task and every queued task, then stops the workers. Idempotent.
  void shutdown();

 private:
  void run_worker();
  void start_blocking(std::function<void()> body);

  std::mutex mutex_;
  std::condition_variable work_ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::list<std::thread> workers_;
  struct BlockingThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
  };
  std::list<BlockingThread> blocking_;
};

// How the mode builds its runtime; tests substitute one that fails.
using SessionRuntimeBuilder = std::function<std::unique_ptr<SessionRuntime>()>;
std::unique_ptr<SessionRuntime> build_session_runtime();

}  // namespace halvix
