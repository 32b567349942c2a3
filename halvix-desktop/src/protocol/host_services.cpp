#include "protocol/host_services.hpp"

#include <condition_variable>
#include <mutex>

namespace halvix::host {
namespace {
std::mutex loop_mutex;
std::condition_variable loop_wake;
bool wake_pending = false;
}  // namespace

std::chrono::nanoseconds monotonic_now() { return std::chrono::steady_clock::now().time_since_epoch(); }
std::chrono::nanoseconds wall_now() { return std::chrono::system_clock::now().time_since_epoch(); }

void ensure_shared_application() {}

void run_main_loop_slice(std::chrono::nanoseconds duration) {
  std::unique_lock lock(loop_mutex);
  loop_wake.wait_for(lock, duration, [] { return wake_pending; });
  wake_pending = false;
}

void wake_main_loop() {
  {
    std::lock_guard lock(loop_mutex);
    wake_pending = true;
  }
  loop_wake.notify_one();
}

bool accessibility_trusted() { return true; }
bool accessibility_trusted_with_prompt() { return true; }
bool screen_capture_preflight() { return true; }
bool screen_capture_request() { return true; }

}  // namespace halvix::host
