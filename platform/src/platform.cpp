#include "platform/platform.hpp"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/sim/desktop.hpp"

namespace plat {
namespace {

std::mutex installed_mutex;
Platform* installed = nullptr;
// Replaced platforms stay alive, also through the process's exit: detached threads (the focus guard, the AI
// cursor's timers) may still be inside them while static objects are destroyed.
std::vector<std::shared_ptr<Platform>>& kept_alive = *new std::vector<std::shared_ptr<Platform>>;

}  // namespace

void install(std::shared_ptr<Platform> platform) {
  std::lock_guard lock(installed_mutex);
  installed = platform.get();
  kept_alive.push_back(std::move(platform));
}

Platform& current() {
  std::lock_guard lock(installed_mutex);
  if (!installed) {
    try {
      auto desktop = sim::Desktop::from_environment();
      installed = desktop.get();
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
