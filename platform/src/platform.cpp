#include "platform/platform.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/sim/desktop.hpp"

namespace plat {
namespace {

std::mutex installed_mutex;
Platform* installed = nullptr;
// The installed platform once there is one: every accessibility message asks for it, so the common case
// reads it without the lock.
std::atomic<Platform*> published{nullptr};
// Replaced platforms stay alive, also through the process's exit: detached threads (the focus guard, the AI
// cursor's timers) may still be inside them while static objects are destroyed.
std::vector<std::shared_ptr<Platform>>& kept_alive = *new std::vector<std::shared_ptr<Platform>>;

}  // namespace

void install(std::shared_ptr<Platform> platform) {
  std::lock_guard lock(installed_mutex);
  installed = platform.get();
  published.store(installed, std::memory_order_release);
  kept_alive.push_back(std::move(platform));
}

Platform& current() {
  if (Platform* platform = published.load(std::memory_order_acquire)) return *platform;
  std::lock_guard lock(installed_mutex);
  if (!installed) {
    try {
      auto desktop = sim::Desktop::from_environment();
      installed = desktop.get();
      published.store(installed, std::memory_order_release);
      kept_alive.push_back(std::move(desktop));
    } catch (const sim::DescriptionError& error) {
      std::fprintf(stderr, "%s\n", error.what());
      std::fflush(stderr);
      std::_Exit(78);
    }
  }
  return *installed;
}

}  // namespace plat
